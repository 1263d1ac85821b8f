/*
 * Finds the user's data folder from the environment: XDG_DATA_HOME first, then .local/share below
 * HOME. An empty variable counts as unset.
 */
#include "platform/user_folders.h"

#include "platform/env.h"

namespace ludorin::platform {

std::optional<std::filesystem::path> user_data_folder() {
  if (auto xdg = get_env("XDG_DATA_HOME"); xdg && !xdg->empty()) return std::filesystem::path(*xdg);
  if (auto home = get_env("HOME"); home && !home->empty())
    return std::filesystem::path(*home) / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_local_data_folder() { return user_data_folder(); }

}  // namespace ludorin::platform

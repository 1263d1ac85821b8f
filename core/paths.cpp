/*
 * Builds each location by joining path parts; nothing here creates a folder or checks that one
 * exists. The user's folders come from the platform layer, and a missing or empty data folder
 * falls back to a relative path.
 */
#include "core/paths.h"

#include <optional>

#include "platform/user_folders.h"

namespace ludorin {

std::filesystem::path data_dir() {
  auto base = platform::user_data_folder();
  if (!base || base->empty()) return std::filesystem::path(".") / "ludorin";
  return *base / "ludorin";
}

std::filesystem::path default_install_dir(const std::filesystem::path& data_dir) {
  struct Standard {
    std::filesystem::path data;
    std::optional<std::filesystem::path> local;
  };
  static const Standard standard = [] {
    auto local = platform::user_local_data_folder();
    if (local && !local->empty()) *local /= "ludorin";
    else local.reset();
    return Standard{ludorin::data_dir(), std::move(local)};
  }();
  // Equality is of the path text, so another spelling of the standard directory counts as a custom
  // one and keeps its games beneath itself.
  if (standard.local && data_dir == standard.data) return *standard.local / "games";
  return data_dir / "games";
}

std::filesystem::path config_path(const std::filesystem::path& data_dir) { return data_dir / "config.toml"; }
std::filesystem::path state_path(const std::filesystem::path& data_dir) { return data_dir / "state.json"; }

DataDir::DataDir(std::filesystem::path root) : root_(std::move(root)), marks_(std::make_shared<Marks>()) {}

}  // namespace ludorin

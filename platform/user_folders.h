#pragma once
#include <filesystem>
#include <optional>

namespace ludorin::platform {

// The folder where per-user application data lives: on Windows the roaming
// application-data folder, on Linux $XDG_DATA_HOME when set and not empty,
// else $HOME/.local/share. Nullopt when the system gives none.
std::optional<std::filesystem::path> user_data_folder();
// The folder for per-user data that stays on this machine: on Windows the
// local application-data folder, which roaming profiles do not copy to the
// network; on Linux the same as user_data_folder.
std::optional<std::filesystem::path> user_local_data_folder();

}  // namespace ludorin::platform

#pragma once
#include <filesystem>
#include <optional>

namespace ludorin::platform {

// The folder where per-user application data lives: on Windows the roaming
// application-data folder, on Linux $XDG_DATA_HOME when set and not empty,
// else $HOME/.local/share. Nullopt when the system gives none.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace ludorin::platform

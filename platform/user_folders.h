#pragma once
#include <filesystem>
#include <optional>

namespace ludorin::platform {

// The folder where per-user application data lives: on Linux
// $XDG_DATA_HOME when set and not empty, else $HOME/.local/share; nullopt
// when neither is available.
std::optional<std::filesystem::path> user_data_folder();

}  // namespace ludorin::platform

#pragma once
// Where Ludorin keeps its files. Computed afresh on every call.

#include <filesystem>

namespace ludorin {

// "ludorin" in the user's data folder ($XDG_DATA_HOME, else
// $HOME/.local/share on Linux; the roaming application-data folder on
// Windows), or "ludorin" below the current directory when there is none.
std::filesystem::path data_dir();
std::filesystem::path config_path();
std::filesystem::path state_path();

}  // namespace ludorin

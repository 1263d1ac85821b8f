#pragma once
#include <filesystem>

#include "platform/error.h"

namespace ludorin::ui {

// Opens the main window and runs the frame loop until it is closed;
// `data_dir` is the data directory resolved at startup.
Status run_main_window(const std::filesystem::path& data_dir);

}  // namespace ludorin::ui

#pragma once
// Showing a folder in the system's file manager.

#include <filesystem>

#include "platform/process.h"

namespace ludorin::platform {

// The process that shows `folder`: "explorer" from the Windows folder on
// Windows; elsewhere xdg-open, looked up on PATH by env(1) when it starts.
ProcessRequest show_folder_request(const std::filesystem::path& folder);

}  // namespace ludorin::platform

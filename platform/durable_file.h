#pragma once
#include <filesystem>
#include <string_view>

#include "core/error.h"

namespace ludorin::platform {

// Creates or truncates `path`, writes `bytes` and flushes them to stable
// storage before returning. Errors carry the system's description only.
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Flushes a folder's entries (a rename inside it) to stable storage; errors
// are ignored because not every file system supports it.
void sync_folder(const std::filesystem::path& folder);

}  // namespace ludorin::platform

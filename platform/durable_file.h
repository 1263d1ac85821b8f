#pragma once
#include <filesystem>
#include <string_view>

#include "platform/error.h"

namespace ludorin::platform {

// Creates or truncates `path`, writes `bytes` and flushes them to stable
// storage before returning. Errors carry the system's description only.
Status write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to`, replacing a file there in one step: a reader sees
// the old file or the new one, never neither. The rename is on stable
// storage before this returns. Errors carry the system's description only.
Status rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes a folder's entries (a rename inside it) to stable storage; errors
// are ignored because not every file system supports it.
void sync_folder(const std::filesystem::path& folder);

}  // namespace ludorin::platform

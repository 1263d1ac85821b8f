#pragma once
// Making a batch of freshly written files durable at once, instead of one
// flush per file: each flush waits for the disk on its own, and thousands of
// them cost more than the writing.

#include <filesystem>
#include <vector>

#include "platform/error.h"

namespace ludorin::platform {

// Flushes the content of `files`, all of them below `folder`, to stable
// storage. Linux flushes the file system that holds `folder` in one call
// (which also waits for other data written to it); Windows flushes each
// file. Errors carry the system's description only.
Status flush_files(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files);

}  // namespace ludorin::platform

#pragma once
// Making freshly written files durable, and nothing else: flushing the whole
// file system would also wait for whatever other programs wrote to it.
// Each flush waits for the disk on its own, so a batch runs several at once.

#include <filesystem>
#include <vector>

#include "platform/error.h"

namespace ludorin::platform {

// Flushes one file's content (and what is needed to read it back) to
// stable storage. Errors carry the system's description only.
Status flush_file_data(const std::filesystem::path& file);

// Flushes a folder's entries, so the names in it survive a power cut.
// Windows' file systems log them on their own: nothing to do there.
Status flush_folder_entries(const std::filesystem::path& folder);

// Asks the system to start writing a file's content to the disk, without
// waiting for it; a hint, so failures are ignored (nothing to do on
// Windows).
void start_file_writeback(const std::filesystem::path& file);

// flush_file_data for every file, a few at a time, after the writeback of
// all of them was started: the file system then commits their metadata
// together instead of once per file. All are tried, and the error is that
// of the first failing file in the list.
Status flush_files(const std::vector<std::filesystem::path>& files);

// flush_folder_entries for every folder, the same way.
Status flush_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace ludorin::platform

#include "platform/flush_files.h"

#include "platform/file_copy.h"

namespace ludorin::platform {

Status flush_file_data(const std::filesystem::path& file) { return sync_file(file); }

// FlushFileBuffers alone decides when the bytes go.
void start_file_writeback(const std::filesystem::path&) {}

// NTFS logs every change of a folder's entries itself.
Status flush_folder_entries(const std::filesystem::path&) { return {}; }

}  // namespace ludorin::platform

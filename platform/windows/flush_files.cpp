#include "platform/flush_files.h"

#include <windows.h>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"

namespace ludorin::platform {

// FlushFileBuffers needs write access.
Status flush_file_data(const std::filesystem::path& file) {
  auto handle = open_regular(file, GENERIC_WRITE);
  if (!handle) return fail(handle.error());
  if (!::FlushFileBuffers(handle->get())) return fail_last_error();
  return {};
}

// FlushFileBuffers alone decides when the bytes go.
void start_file_writeback(const std::filesystem::path&) {}

// NTFS logs every change of a folder's entries itself.
Status flush_folder_entries(const std::filesystem::path&) { return {}; }

}  // namespace ludorin::platform

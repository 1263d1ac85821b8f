#include "platform/durable_file.h"

#include <windows.h>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/write_all.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

Status write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  const HANDLE file = ::CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail_last_error();
  const NativeHandle handle = reinterpret_cast<NativeHandle>(file);
  if (auto written = write_all(handle, bytes); !written) {
    ::CloseHandle(file);
    return written;
  }
  return sync_and_close(handle);
}

Status rename_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the call returns once the rename is on the disk, which
  // is what a flush of the folder does on Linux.
  if (!::MoveFileExW(extended_path(from).c_str(), extended_path(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail_last_error();
  return {};
}

// A folder cannot be flushed on Windows without administrator rights;
// renames that must last go through rename_durably.
void sync_folder(const std::filesystem::path&) {}

}  // namespace ludorin::platform

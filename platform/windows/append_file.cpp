#include "platform/append_file.h"

#include <windows.h>

#include <utility>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/write_all.h"

namespace ludorin::platform {

Result<AppendFile> AppendFile::open(const std::filesystem::path& path) {
  // Append access alone: the system puts every write at the end. Read
  // attributes, so that the kind of what was opened can be checked.
  auto file = open_regular(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, false, OPEN_ALWAYS);
  if (!file) return fail(file.error());
  return AppendFile(reinterpret_cast<NativeHandle>(file->release()));
}

Status AppendFile::write(std::string_view bytes) {
  if (!handle_.valid()) return fail(system_error_text(ERROR_INVALID_HANDLE));
  return write_all(handle_.get(), bytes);
}

// Windows has no call that starts the write-back without waiting for it.
void AppendFile::start_writeback() {}

}  // namespace ludorin::platform

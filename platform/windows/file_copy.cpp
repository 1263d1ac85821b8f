#include "platform/file_copy.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

namespace {

// Nothing at `path` afterwards; a missing entry is fine.
Status clear_place(const std::filesystem::path& path) {
  if (::DeleteFileW(extended_path(path).c_str())) return {};
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
  return fail(system_error_text(error));
}

}  // namespace

Status copy_file_fast(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (auto source = open_regular(from, 0); !source) return fail(source.error());
  // A fresh file, never the old one overwritten: that may be a hard link
  // whose other name must keep its content.
  if (auto cleared = clear_place(to); !cleared) return cleared;
  if (!::CopyFileW(extended_path(from).c_str(), extended_path(to).c_str(), TRUE)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(extended_path(to).c_str());
    return fail(system_error_text(error));
  }
  return {};
}

Result<Placed> link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (auto cleared = clear_place(to); !cleared) return fail(cleared.error());
  // A hard link to a link would be a second name for the link itself.
  const DWORD attributes = ::GetFileAttributesW(extended_path(from).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0 &&
      ::CreateHardLinkW(extended_path(to).c_str(), extended_path(from).c_str(), nullptr))
    return Placed::Linked;
  if (auto copied = copy_file_fast(from, to); !copied) return fail(copied.error());
  return Placed::Copied;
}

// Running needs no mode of its own on Windows; the file must still exist.
Status make_executable(const std::filesystem::path& path) {
  if (::GetFileAttributesW(extended_path(path).c_str()) == INVALID_FILE_ATTRIBUTES) return fail_last_error();
  return {};
}

}  // namespace ludorin::platform

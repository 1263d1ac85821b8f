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

// Flushes one file; FlushFileBuffers needs write access.
Status flush_file(const std::filesystem::path& path) {
  auto file = open_regular(path, GENERIC_WRITE);
  if (!file) return fail(file.error());
  if (!::FlushFileBuffers(file->get())) return fail_last_error();
  return {};
}

// Every regular file below `folder` (or `folder` itself when it is one),
// links not followed.
Status flush_tree(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(folder, ec);
  if (ec) return fail(os_error_text(ec));
  if (std::filesystem::is_regular_file(status)) return flush_file(folder);
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (auto flushed = flush_file(it->path()); !flushed) return flushed;
  }
  if (ec) return fail(os_error_text(ec));
  return {};
}

// The volume as one file: flushing it writes back everything on it, but
// Windows opens it for writing only to an administrator.
bool flush_volume(const std::filesystem::path& path) {
  wchar_t root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH)) return false;
  std::wstring volume(root);
  // "C:\" becomes "\\.\C:"; a network share has no volume to open.
  if (volume.size() != 3 || volume[1] != L':') return false;
  const std::wstring device = L"\\\\.\\" + volume.substr(0, 2);
  const HANDLE handle = ::CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(handle) != 0;
  ::CloseHandle(handle);
  return flushed;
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

Status sync_file(const std::filesystem::path& path) { return flush_file(path); }

Status sync_file_system(const std::filesystem::path& path) {
  if (flush_volume(path)) return {};
  return flush_tree(path);
}

}  // namespace ludorin::platform

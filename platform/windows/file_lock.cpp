/*
 * Takes an exclusive lock on a file, creating the file if it is absent. try_lock and lock both go
 * through take, which opens the file, refuses anything but a regular file, and then locks it; they
 * differ only in whether take waits for another holder.
 */
#include "platform/file_lock.h"

#include <windows.h>

#include <utility>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

Result<std::optional<FileLock>> FileLock::try_lock(const std::filesystem::path& path) { return take(path, false); }

Result<FileLock> FileLock::lock(const std::filesystem::path& path) {
  auto taken = take(path, true);
  if (!taken) return fail(taken.error());
  // The inner optional is empty only after a lock violation, which a waiting call does not report.
  return std::move(**taken);
}

Result<std::optional<FileLock>> FileLock::take(const std::filesystem::path& path, bool wait) {
  // A link at the name is opened as itself and refused, never followed.
  UniqueWinHandle file(::CreateFileW(extended_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return fail_last_error();
  if (auto regular = check_regular(file.get()); !regular) return fail(regular.error());
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return fail(system_error_text(ERROR_CANT_ACCESS_FILE));
  // The lock belongs to the handle: a second open in the same process
  // conflicts like another process does.
  OVERLAPPED whole{};
  // The zeroed OVERLAPPED starts the range at offset 0 and the two MAXDWORDs give it the largest
  // length, so even an empty file can be locked: Windows allows a range past the end.
  if (!::LockFileEx(file.get(), wait ? LOCKFILE_EXCLUSIVE_LOCK : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    if (::GetLastError() == ERROR_LOCK_VIOLATION) return std::optional<FileLock>();
    return fail_last_error();
  }
  return std::optional<FileLock>(FileLock(reinterpret_cast<NativeHandle>(file.release())));
}

}  // namespace ludorin::platform

/*
 * Opens regular files and reads them through a native handle. open_below checks the folders on the
 * way down, then leaves the last step to open with links refused. seek and read share the handle's
 * file position, so a read goes on where the last seek or read stopped.
 */
#include "platform/input_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/path_kind.h"
#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"

namespace ludorin::platform {

Result<InputFile> InputFile::open(const std::filesystem::path& path, Links links) {
  auto file = open_regular(path, GENERIC_READ, links == Links::Follow);
  if (!file) return fail(file.error());
  return InputFile(reinterpret_cast<NativeHandle>(file->release()));
}

Result<InputFile> InputFile::open_below(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  std::filesystem::path at = folder;
  // For "a/b/c.txt" this checks folder/a, then folder/a/b; `folder` itself is not checked.
  for (const auto& part : relative.parent_path()) {
    at /= part;
    auto kind = path_kind(at);
    if (!kind) return fail(kind.error());
    if (*kind == PathKind::Link) return fail(std::string("not a regular file (link)"));
    if (*kind != PathKind::Dir) return fail(system_error_text(ERROR_PATH_NOT_FOUND));
  }
  return open(at / relative.filename(), Links::Refuse);
}

unsigned InputFile::permissions() const { return 0666; }

Status InputFile::seek(std::uint64_t offset) {
  // The system call takes a signed distance, so a larger offset would turn negative in the cast.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()))
    return fail(system_error_text(ERROR_NEGATIVE_SEEK));
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_.get()), to, nullptr, FILE_BEGIN)) return fail_last_error();
  return {};
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
  // ReadFile counts in 32 bits, so one call asks for at most 1 GiB. Callers must go by the count
  // returned, which may be less than `size`.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD n = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_.get()), buffer, want, &n, nullptr)) return fail_last_error();
  return static_cast<std::size_t>(n);
}

}  // namespace ludorin::platform

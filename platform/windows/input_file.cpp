#include "platform/input_file.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"

namespace ludorin::platform {

Result<InputFile> InputFile::open(const std::filesystem::path& path) {
  auto file = open_regular(path);
  if (!file) return fail(file.error());
  return InputFile(reinterpret_cast<NativeHandle>(file->release()));
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Status InputFile::seek(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()))
    return fail(system_error_text(ERROR_NEGATIVE_SEEK));
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN)) return fail_last_error();
  return {};
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD n = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, want, &n, nullptr)) return fail_last_error();
  return static_cast<std::size_t>(n);
}

}  // namespace ludorin::platform

/*
 * Turns Windows error codes into message texts. system_error_text takes the system's own wording
 * from FormatMessageW, trims it, and hands it to worded_os_error with the number and a coarse
 * class from system_code_class. last_error_text and fail_last_error start from the calling
 * thread's last error, os_error_text from a std::error_code, whose category decides the route.
 */
#include "platform/windows/system_error.h"

#include <windows.h>

#include <string_view>

#include "platform/os_error_words.h"
#include "platform/windows/wide_text.h"

namespace ludorin::platform {

namespace {

OsErrorClass system_code_class(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return OsErrorClass::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return OsErrorClass::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return OsErrorClass::DiskFull;
    default:
      return OsErrorClass::Other;
  }
}

}  // namespace

std::string system_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The call allocates the text itself and stores its address in `buffer`, hence the cast. On
  // failure it returns 0 and `buffer` stays null, which gives an empty view. Inserts such as %1
  // are left as they stand, since no arguments are supplied.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer, length);
  // The system ends its texts with a full stop and a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.remove_suffix(1);
  std::string out = text.empty() ? "unknown error" : narrow(text);
  if (buffer != nullptr) ::LocalFree(buffer);
  return worded_os_error(system_code_class(code), out, code);
}

// The last error is read before any other call here can overwrite it, so call this right after the
// failure.
std::string last_error_text() { return system_error_text(::GetLastError()); }

tl::unexpected<Error> fail_last_error() { return fail(last_error_text()); }

}  // namespace ludorin::platform

namespace ludorin {

// The system's own codes in its wide text; the C library's errno values in
// its text, which is ASCII.
std::string os_error_text(const std::error_code& ec) {
  if (ec.category() == std::system_category()) return platform::system_error_text(static_cast<unsigned long>(ec.value()));
  // The category matters because the numbers overlap: 5 is ERROR_ACCESS_DENIED as a Windows code
  // but EIO as an errno value.
  const auto kind = ec.category() == std::generic_category() ? platform::errno_class(ec.value()) : platform::OsErrorClass::Other;
  return platform::worded_os_error(kind, ec.message(), ec.value());
}

}  // namespace ludorin

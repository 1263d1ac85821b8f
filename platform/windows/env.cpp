#include "platform/env.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ludorin::platform {

std::optional<std::string> get_env(const char* name) {
  const std::wstring wide_name = widen(name);
  std::wstring value(128, L'\0');
  for (;;) {
    // 0 is both "empty" and "not set"; only the last error tells them apart.
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: n is the size needed, with the terminating NUL.
    if (n >= value.size()) {
      value.resize(n);
      continue;
    }
    value.resize(n);
    return narrow(value);
  }
}

}  // namespace ludorin::platform

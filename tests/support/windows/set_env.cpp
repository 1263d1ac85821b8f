#include "support/set_env.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace ludorin::test {

void set_env(const std::string& name, const char* value) {
  const std::wstring wide_name = platform::widen(name);
  const std::wstring wide_value = value != nullptr ? platform::widen(value) : std::wstring();
  // The C runtime keeps a copy of its own (getenv); it cannot hold an empty
  // value and removes the variable instead, so the system's block, which
  // the program reads, is set last.
  ::_wputenv_s(wide_name.c_str(), wide_value.c_str());
  ::SetEnvironmentVariableW(wide_name.c_str(), value != nullptr ? wide_value.c_str() : nullptr);
}

}  // namespace ludorin::test

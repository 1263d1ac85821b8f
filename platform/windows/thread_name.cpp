#include "platform/thread_name.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ludorin::platform {

void name_this_thread(std::string_view name) {
  // Windows 10 1607 and later; looked up at run time so that older systems
  // (and Wine versions) still start the program.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) (void)set_description(::GetCurrentThread(), widen(name).c_str());
}

}  // namespace ludorin::platform

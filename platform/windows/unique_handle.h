#pragma once
#include <windows.h>

#include "platform/unique_handle.h"

namespace ludorin::platform {

// Some calls fail with INVALID_HANDLE_VALUE, others with null: neither is
// closed.
struct WinHandleTraits {
  using Handle = HANDLE;
  static HANDLE none() { return INVALID_HANDLE_VALUE; }
  static bool valid(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
  static void close(HANDLE handle) { ::CloseHandle(handle); }
};

// A HANDLE of the Windows code's own.
using UniqueWinHandle = UniqueHandle<WinHandleTraits>;

}  // namespace ludorin::platform

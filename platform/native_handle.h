#pragma once
#include <cstdint>

#include "platform/unique_handle.h"

namespace ludorin::platform {

// An open file as the system names it: a descriptor on Linux, a HANDLE on
// Windows; both fit. -1 means none on both (it is INVALID_HANDLE_VALUE).
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// close() on Linux, CloseHandle() on Windows; failures are ignored (a
// caller that must know syncs and closes through sync_and_close()).
void close_native_handle(NativeHandle handle) noexcept;

struct NativeHandleTraits {
  using Handle = NativeHandle;
  static constexpr NativeHandle none() { return kNoHandle; }
  static bool valid(NativeHandle handle) { return handle != kNoHandle; }
  static void close(NativeHandle handle) { close_native_handle(handle); }
};

// The open file a file object holds.
using OwnedHandle = UniqueHandle<NativeHandleTraits>;

}  // namespace ludorin::platform

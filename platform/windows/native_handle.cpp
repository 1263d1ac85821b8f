/*
 * Closes the platform-neutral handle type by turning it back into a HANDLE.
 */
#include "platform/native_handle.h"

#include <windows.h>

namespace ludorin::platform {

void close_native_handle(NativeHandle handle) noexcept { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace ludorin::platform

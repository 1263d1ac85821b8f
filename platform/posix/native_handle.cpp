/*
 * Closes a descriptor; an error from close is dropped.
 */
#include "platform/native_handle.h"

#include <unistd.h>

namespace ludorin::platform {

void close_native_handle(NativeHandle handle) noexcept { ::close(static_cast<int>(handle)); }

}  // namespace ludorin::platform

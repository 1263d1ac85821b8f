#pragma once
#include <string_view>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

// Writes every byte to `file`, retrying short and interrupted writes. Errors
// carry the system's description only.
Status write_all(NativeHandle file, std::string_view bytes);

// Flushes `file` to stable storage and closes it; the handle is gone
// either way. The flush's error wins over the close's.
Status sync_and_close(NativeHandle file);

}  // namespace ludorin::platform

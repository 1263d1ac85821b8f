#pragma once
#include <string_view>

#include "core/error.h"

namespace ludorin::platform {

// Writes every byte to `fd`, retrying short and interrupted writes. Errors
// carry the system's description only.
Status write_all(int fd, std::string_view bytes);

// Flushes `fd` to stable storage and closes it; the descriptor is gone
// either way. The flush's error wins over the close's.
Status sync_and_close(int fd);

}  // namespace ludorin::platform

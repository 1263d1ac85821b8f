#pragma once
#include <cstdint>

namespace ludorin::platform {

// An open file as the system names it: a descriptor on Linux, a HANDLE on
// Windows; both fit. -1 means none on both (it is INVALID_HANDLE_VALUE).
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

}  // namespace ludorin::platform

#pragma once
#include <string_view>

namespace ludorin::platform {

// Names the calling thread for debuggers, `top -H` and /proc. Linux keeps 15
// bytes of it; the rest is cut. Failures are ignored: the name is a help, not
// a function.
void name_this_thread(std::string_view name);

}  // namespace ludorin::platform

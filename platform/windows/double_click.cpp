/*
 * Wraps the system's double-click interval, given in milliseconds, as a duration.
 */
#include "platform/double_click.h"

#include <windows.h>

namespace ludorin::platform {

std::chrono::milliseconds double_click_time() { return std::chrono::milliseconds(GetDoubleClickTime()); }

}  // namespace ludorin::platform

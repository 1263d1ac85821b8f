#include "platform/double_click.h"

namespace ludorin::platform {

// X11 has no system-wide setting; this is the desktops' common default
// (GTK's gtk-double-click-time, KDE's DoubleClickInterval).
std::chrono::milliseconds double_click_time() { return std::chrono::milliseconds(400); }

}  // namespace ludorin::platform

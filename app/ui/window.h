#pragma once
#include "core/error.h"

namespace ludorin::ui {

// Opens the main window and runs the frame loop until it is closed.
Status run_main_window();

}  // namespace ludorin::ui

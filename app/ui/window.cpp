#include "app/ui/window.h"

namespace ludorin::ui {

Status run_main_window() { return {}; }

}  // namespace ludorin::ui

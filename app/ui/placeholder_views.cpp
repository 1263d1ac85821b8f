// Views of the tabs whose content is still being built.
#include <imgui.h>

#include "app/app.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

void draw_downloads_view(App&) {
  heading("Downloads");
}

}  // namespace ludorin::ui

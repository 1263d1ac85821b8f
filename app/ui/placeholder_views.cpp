// Views of the tabs whose content is still being built.
#include <imgui.h>

#include "app/app.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

void draw_downloads_view(App&) {
  heading("Downloads");
}

void draw_settings(App& app) {
  heading("Einstellungen");
  ImGui::Dummy(ImVec2(0, 8));
  text_weak("Konfiguration: " + app.data_dir().root().string());
}

}  // namespace ludorin::ui

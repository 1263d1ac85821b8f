#include <imgui.h>

#include "app/app.h"
#include "app/ui/views.h"

namespace ludorin::ui {

void draw_library_list(App&) {}
void draw_details(App&) { ImGui::TextUnformatted("Wähle links ein Spiel oder Programm."); }

}  // namespace ludorin::ui

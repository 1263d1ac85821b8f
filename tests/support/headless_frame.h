#pragma once
// One frame as the window draws it, in a headless ImGui context.

#include <imgui.h>

#include "app/app.h"
#include "app/ui/frame.h"

namespace ludorin::test {

// Returns how many vertices the frame made.
inline int draw_headless_frame(App& app) {
  ui::filter_input(app);
  ImGui::NewFrame();
  app.begin_frame();
  ui::draw_frame(app);
  ImGui::Render();
  return ImGui::GetDrawData()->TotalVtxCount;
}

}  // namespace ludorin::test

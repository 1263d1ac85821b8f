#pragma once
// One frame as the window draws it, in a shell without a window or GL.

#include <imgui.h>

#include "app/app.h"
#include "app/ui/shell.h"

namespace ludorin::test {

// Returns how many vertices the frame made.
inline int draw_headless_frame(ui::Shell& shell, App& app) {
  shell.frame(app);
  return ImGui::GetDrawData()->TotalVtxCount;
}

}  // namespace ludorin::test

/*
 * Creates an ImGui context and sets by hand the display size and frame time that a platform
 * backend would supply.
 */
#include "app/ui/headless_context.h"

#include <imgui.h>

#include "app/ui/widgets.h"

namespace ludorin::ui {

HeadlessContext::HeadlessContext() : context_(ImGui::CreateContext()) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1100, 680);  // the window's first size
  io.DeltaTime = 1.0f / 60.0f;
  load_fonts();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // ImGui needs a built atlas before NewFrame; the pixels go unused.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

HeadlessContext::~HeadlessContext() { ImGui::DestroyContext(context_); }

}  // namespace ludorin::ui

#include "app/ui/shell.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/app.h"

namespace ludorin::ui {

Shell::Shell() : context_(ImGui::CreateContext()) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no UI memory file
  io.LogFilename = nullptr;
  // The window's backend sets both anew every frame.
  io.DisplaySize = ImVec2(kFirstWidth, kFirstHeight);
  io.DeltaTime = 1.0f / 60.0f;
  fonts_ = add_fonts(*io.Fonts);
  io.UserData = &fonts_;  // where fonts() finds them
}

Shell::~Shell() { ImGui::DestroyContext(context_); }

void Shell::frame(App& app) {
  ImGui::SetCurrentContext(context_);
  filter_input(app);
  ImGui::NewFrame();
  app.begin_frame();
  draw_frame(app, layout_);
  ImGui::Render();
}

bool Shell::frame_left_work() {
  const ImGuiContext& g = *context_;
  const bool popups_changed = g.OpenPopupStack.Size != open_popups_;
  open_popups_ = g.OpenPopupStack.Size;
  if (popups_changed) return true;
  // A window is laid out unseen in the frame it appears in.
  return std::any_of(g.Windows.begin(), g.Windows.end(),
                     [](const ImGuiWindow* window) { return window->Active && window->Appearing; });
}

void Shell::release_font_pixels() { context_->IO.Fonts->ClearTexData(); }

}  // namespace ludorin::ui

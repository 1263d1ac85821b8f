#pragma once
// The ImGui side of the main window: a context of its own with the program's
// fonts, and what the drawing keeps from one frame to the next. The window
// builds one over GLFW and GL (app/ui/window_shell.h); the drawing tests and
// the frame benchmark build one alone, so nothing carries over between them.

#include "app/ui/fonts.h"
#include "app/ui/frame.h"

struct ImGuiContext;

namespace ludorin {
class App;
}

namespace ludorin::ui {

// The window's size when it opens; a shell without a window keeps it.
constexpr int kFirstWidth = 1100;
constexpr int kFirstHeight = 680;

class Shell {
 public:
  // Creates the context, current from now on, with the fonts built into
  // its atlas.
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // One whole frame of App, up to ImGui::Render: call after the backends
  // have read the input, then draw ImGui::GetDrawData().
  void frame(App& app);
  // After a frame: a popup or window that appeared in it is laid out hidden
  // first, so one more frame is needed before it shows.
  bool frame_left_work();

  const Fonts& fonts() const { return fonts_; }
  // Frees the atlas' pixels once the GPU has a copy.
  void release_font_pixels();

 private:
  ImGuiContext* context_;
  Fonts fonts_;
  FrameLayout layout_;
  int open_popups_ = 0;  // as the last frame left them
};

}  // namespace ludorin::ui

#pragma once
// The main window: GLFW with its OpenGL context, ImGui's backends over it,
// the Shell they feed, and the loop that draws a frame only when something
// happened.

#include <atomic>
#include <memory>
#include <optional>

#include "app/ui/font_texture.h"
#include "app/ui/shell.h"
#include "platform/error.h"

struct GLFWwindow;

namespace ludorin {
class App;
}

namespace ludorin::ui {

class WindowShell {
 public:
  // Opens the window "Ludorin" with ImGui in it; the error says what failed.
  static Result<std::unique_ptr<WindowShell>> open();
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  // Asks for a frame soon; safe from any thread.
  void request_frame();
  // Draws `app` until the window is closed.
  void run(App& app);

 private:
  explicit WindowShell(GLFWwindow* window);
  static void watch_input(GLFWwindow* window);
  static void count_input(GLFWwindow* window);
  void present();
  void wait_for_next_frame(App& app);

  GLFWwindow* window_;
  // Input that arrived since the loop last looked, and frames asked for by
  // App or by background threads. Both are read after every frame, so a
  // request made while a frame is drawn is never lost to the event poll
  // that follows.
  std::atomic<int> input_events_{0};
  std::atomic<bool> frame_requested_{false};
  // Made once the window is, and gone before it.
  std::optional<Shell> shell_;
  std::optional<FontTexture> font_texture_;
};

}  // namespace ludorin::ui

#pragma once
// An ImGui context with the program's fonts and no window or GL: frames can
// be built and drawn into it, for the drawing tests and the frame benchmark.

struct ImGuiContext;

namespace ludorin::ui {

class HeadlessContext {
 public:
  HeadlessContext();  // becomes the current context
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

 private:
  ImGuiContext* context_ = nullptr;
};

}  // namespace ludorin::ui

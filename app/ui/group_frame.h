#pragma once
// A group frame: content drawn with an inner margin of 6 points inside an
// outline in the style's border colour and corner radius.

#include <imgui.h>

namespace ludorin::ui {

class GroupFrame {
 public:
  // `width`: the outer width; 0 fits the content, but at least `min_width`.
  explicit GroupFrame(float width = 0.0f, float min_width = 0.0f);
  ~GroupFrame();
  GroupFrame(const GroupFrame&) = delete;
  GroupFrame& operator=(const GroupFrame&) = delete;

  static constexpr float kMargin = 6.0f;
  // The width the content may use; 0 when the frame fits its content.
  float inner_width() const { return width_ > 0.0f ? width_ - 2 * kMargin : 0.0f; }

 private:
  ImVec2 start_;
  float width_;
  float min_width_;
};

}  // namespace ludorin::ui

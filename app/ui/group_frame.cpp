/*
 * Frames whatever is drawn during the object's lifetime: the constructor steps in by the margin
 * and opens a group, the destructor closes and measures it, then draws the outline. The object
 * must therefore end in the window it began in.
 */
#include "app/ui/group_frame.h"

#include <algorithm>

namespace ludorin::ui {

GroupFrame::GroupFrame(float width, float min_width)
    : start_(ImGui::GetCursorScreenPos()), width_(width), min_width_(min_width) {
  ImGui::SetCursorScreenPos(ImVec2(start_.x + kMargin, start_.y + kMargin));
  ImGui::BeginGroup();
}

GroupFrame::~GroupFrame() {
  ImGui::EndGroup();
  const ImVec2 content_end = ImGui::GetItemRectMax();
  // Content 50 wide gives 6 + 50 + 6 = 62, unless the minimum is larger.
  const float width = width_ > 0.0f ? width_ : std::max(min_width_, content_end.x + kMargin - start_.x);
  const ImVec2 size(width, content_end.y + kMargin - start_.y);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::GetWindowDrawList()->AddRect(start_, ImVec2(start_.x + size.x, start_.y + size.y),
                                      ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                                      style.FrameBorderSize > 0.0f ? style.FrameBorderSize : 1.0f);
  // The whole frame is one item of the surrounding layout.
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(size);
}

}  // namespace ludorin::ui

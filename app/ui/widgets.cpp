/*
 * Draws the small parts the views are built from: coloured, weak, monospace and heading text,
 * badge rows, a yes/no popup and a busy arc, plus the key checks. The text helpers push a colour,
 * font or wrap position, draw, and pop it again, so the caller's style is unchanged afterwards.
 * Badges and the arc are painted straight into the window's draw list, which does not move the
 * layout cursor, so an invisible item of the same size reserves their room. Apart from the ImGui
 * context, nothing is kept between calls.
 */
#include "app/ui/widgets.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <string>

namespace ludorin::ui {

namespace {

std::string str(std::string_view s) { return std::string(s); }

}  // namespace

ImVec4 colour(Rgb c, float alpha) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha); }

void text_coloured(Rgb c, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour(c));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void text_wrapped_coloured(Rgb c, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour(c));
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

void text_weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void text_mono(std::string_view text) {
  with_font(fonts().mono, [&] { ImGui::TextUnformatted(text.data(), text.data() + text.size()); });
}

void heading(std::string_view text) {
  with_font(fonts().heading, [&] { ImGui::TextUnformatted(text.data(), text.data() + text.size()); });
}

void heading_wrapped(std::string_view text) {
  with_font(fonts().heading, [&] {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
  });
}

// Measures in the font current at the call, so a caller that draws in another font must push that
// one first.
float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

void vertical_space(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

namespace {

int key_index(Key key) {
  switch (key) {
    case Key::Up: return ImGui::GetKeyIndex(ImGuiKey_UpArrow);
    case Key::Down: return ImGui::GetKeyIndex(ImGuiKey_DownArrow);
    case Key::Enter: return ImGui::GetKeyIndex(ImGuiKey_Enter);
    case Key::Escape: return ImGui::GetKeyIndex(ImGuiKey_Escape);
    // ImGui 1.86 has no key name for F, hence the raw GLFW code.
    case Key::F: return GLFW_KEY_F;  // the GLFW backend indexes keys by GLFW key code
  }
  return -1;
}

}  // namespace

bool key_pressed(Key key) {
  const int index = key_index(key);
  if (index < 0) return false;
  if (ImGui::IsKeyPressed(index)) return true;
  // The keypad's Enter starts as well.
  return key == Key::Enter && ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter) >= 0 &&
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
}

bool key_chord_pressed(Key key) { return ImGui::GetIO().KeyCtrl && key_pressed(key); }

void badges(const std::vector<Badge>& row) {
  const ImVec2 padding(6.0f, 2.0f);
  // In screen coordinates, like the cursor position it is compared with below.
  const float right_edge = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  with_font(fonts().small, [&] {
    bool first = true;
    for (const Badge& b : row) {
      const std::string text = str(b.text);
      const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
      const ImVec2 size(text_size.x + 2 * padding.x, text_size.y + 2 * padding.y);
      if (!first) {
        ImGui::SameLine();
        // With the right edge at 500, a box 52 wide at x 480 would end at 532 and moves down. The
        // first badge never wraps, however wide. After SameLine, NewLine only ends the row and
        // leaves no blank one.
        if (ImGui::GetCursorScreenPos().x + size.x > right_edge) ImGui::NewLine();
      }
      first = false;
      const ImVec2 pos = ImGui::GetCursorScreenPos();
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), ImGui::GetColorU32(colour(b.fill)), 4.0f);
      draw->AddText(ImVec2(pos.x + padding.x, pos.y + padding.y), IM_COL32_WHITE, text.c_str());
      ImGui::Dummy(size);
    }
  });
}

std::optional<bool> question_modal(const char* id, const std::optional<std::string>& text, const char* yes,
                                   const char* no, const std::function<void()>& ask_frame) {
  // Opens the popup again whenever `text` is set and it is closed, so the caller must clear `text`
  // once it has an answer.
  if (text && !ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize))
    return std::nullopt;
  std::optional<bool> answer;
  if (text) {
    // The window sizes itself to its content, so the wrap width is fixed: 448 pixels at a font
    // size of 16.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
    ImGui::TextUnformatted(text->c_str());
    ImGui::PopTextWrapPos();
    vertical_space(6);
    if (ImGui::Button(yes)) answer = true;
    ImGui::SameLine();
    if (ImGui::Button(no) || key_pressed(Key::Escape)) answer = false;
  }
  if (!text || answer) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (!text) ask_frame();
  return answer;
}

void spinner() {
  const float radius = ImGui::GetTextLineHeight() * 0.4f;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 centre(pos.x + radius + 2, pos.y + ImGui::GetTextLineHeight() * 0.5f);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  draw->PathClear();
  // 21 points span 4.5 radians, leaving a gap in the circle. The start angle follows the clock, so
  // the speed does not depend on the frame rate.
  for (int i = 0; i <= 20; ++i) {
    const float a = start + static_cast<float>(i) / 20.0f * 4.5f;
    draw->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
  }
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  ImGui::Dummy(ImVec2(2 * radius + 4, ImGui::GetTextLineHeight()));
}

}  // namespace ludorin::ui

#pragma once
// Shared drawing helpers: fonts, colours, badges, the busy spinner.

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/badge.h"
#include "app/colour.h"
#include "app/ui/fonts.h"

namespace ludorin::ui {

// Runs `draw` with `font` as the current font; with the current one as it
// is when `font` is null (a context without the program's fonts).
template <class Draw>
void with_font(ImFont* font, Draw&& draw) {
  if (font) ImGui::PushFont(font);
  draw();
  if (font) ImGui::PopFont();
}

ImVec4 colour(Rgb c, float alpha = 1.0f);

void text_coloured(Rgb c, std::string_view text);
// Wraps at the panel's edge.
void text_wrapped_coloured(Rgb c, const std::string& text);
void text_weak(std::string_view text);
void text_mono(std::string_view text);
void heading(std::string_view text);
// A heading that wraps at the panel's edge instead of being cut.
void heading_wrapped(std::string_view text);
// How wide the current font draws `text`.
float text_width(std::string_view text);
// Empty room of `height` pixels before the next item.
void vertical_space(float height);

// Keys the views answer to; pressed this frame (with repeat while held).
enum class Key { Up, Down, Enter, Escape, F };
bool key_pressed(Key key);
// The key together with Ctrl.
bool key_chord_pressed(Key key);

// A row of badges that wraps at the panel's edge. Each is a small box with
// corners of radius 4, an inner margin of 6 × 2, a coloured fill and white
// text of size 12.
void badges(const std::vector<Badge>& row);

// A small modal question, open while `text` is set, with the buttons `yes`
// and `no` (Escape answers no). Returns the answer in the frame it is given.
// A question withdrawn without an answer closes only in the next frame:
// `ask_frame` asks for it.
std::optional<bool> question_modal(const char* id, const std::optional<std::string>& text, const char* yes,
                                   const char* no, const std::function<void()>& ask_frame);

// A small rotating busy indicator. It moves only while frames are drawn, so
// the caller asks for the next frame (App::repaint_within) while it shows.
void spinner();

}  // namespace ludorin::ui

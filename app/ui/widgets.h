#pragma once
// Shared drawing helpers: fonts, colours, badges, the busy spinner.

#include <imgui.h>

#include <string_view>
#include <vector>

#include "app/badge.h"
#include "app/colour.h"

namespace ludorin::ui {

struct Fonts {
  ImFont* body = nullptr;     // the default text
  ImFont* heading = nullptr;  // headings
  ImFont* strong = nullptr;   // bold body text
  ImFont* mono = nullptr;     // paths and keys
  ImFont* small = nullptr;    // badge text, size 12
  ImFont* medium = nullptr;   // size 16, bold
  ImFont* large = nullptr;    // size 18, the start button
};

// Loads the fonts into the current ImGui context (once, before the first
// frame) and returns them.
const Fonts& load_fonts();
const Fonts& fonts();

ImVec4 colour(Rgb c, float alpha = 1.0f);

void text_coloured(Rgb c, std::string_view text);
void text_weak(std::string_view text);
void text_mono(std::string_view text);
void heading(std::string_view text);

// A row of badges that wraps at the panel's edge. Each is a small box with
// corners of radius 4, an inner margin of 6 × 2, a coloured fill and white
// text of size 12.
void badges(const std::vector<Badge>& row);

// A small rotating busy indicator. It moves only while frames are drawn, so
// the caller asks for the next frame (App::repaint_within) while it shows.
void spinner();

}  // namespace ludorin::ui

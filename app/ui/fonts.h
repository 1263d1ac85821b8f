#pragma once
// The program's fonts: DejaVu at the sizes the views use, all in one atlas.

#include <imgui.h>

namespace ludorin::ui {

struct Fonts {
  ImFont* body = nullptr;     // the default text
  ImFont* heading = nullptr;  // headings
  ImFont* strong = nullptr;   // bold body text
  ImFont* mono = nullptr;     // paths and keys
  ImFont* small = nullptr;    // badge text, size 12
  ImFont* medium = nullptr;   // size 16, bold
  ImFont* large = nullptr;    // size 18, the start button
  ImFont* large_strong = nullptr;  // size 18, bold: the download figures
};

// Adds the fonts to `atlas` (the first becomes ImGui's default) and builds
// it, one byte per pixel. The atlas no longer holds the font files then:
// it cannot be built again.
Fonts add_fonts(ImFontAtlas& atlas);

// The fonts of the current ImGui context, as its Shell registered them;
// all null in a context without one.
const Fonts& fonts();

}  // namespace ludorin::ui

#include "app/ui/fonts.h"

#include <filesystem>
#include <string>

#include "app/ui/bundled_fonts.h"

namespace ludorin::ui {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Names are shown as written: Latin-1 and Latin Extended (German letters,
// "Łódź"), Greek, Cyrillic, the typographic punctuation of general
// punctuation (dashes, quotes, "…") and the currency signs ("€").
const ImWchar kGlyphRanges[] = {
    0x0020, 0x024F,  // Basic Latin, Latin-1, Latin Extended-A and -B
    0x0370, 0x03FF,  // Greek
    0x0400, 0x052F,  // Cyrillic and its supplement
    0x1E00, 0x1EFF,  // Latin Extended Additional (Vietnamese and others)
    0x2000, 0x206F,  // General Punctuation
    0x20A0, 0x20CF,  // Currency Symbols
    0x2122, 0x2122,  // ™
    0,
};

constexpr Fonts kNoFonts{};

ImFont* add_font(ImFontAtlas& atlas, const char* file, float size) {
  if (const auto bytes = bundled_font(file)) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes live in the program
    return atlas.AddFontFromMemoryTTF(const_cast<char*>(bytes->data()), static_cast<int>(bytes->size()), size,
                                      &config, kGlyphRanges);
  }
  const std::string path = std::string(kFontDir) + file;
  if (!std::filesystem::exists(path)) {
    ImFontConfig config;
    config.SizePixels = size;
    return atlas.AddFontDefault(&config);
  }
  return atlas.AddFontFromFileTTF(path.c_str(), size, nullptr, kGlyphRanges);
}

}  // namespace

Fonts add_fonts(ImFontAtlas& atlas) {
  Fonts f;
  f.body = add_font(atlas, "DejaVuSans.ttf", 15.0f);  // first font: ImGui's default
  f.heading = add_font(atlas, "DejaVuSans-Bold.ttf", 22.0f);
  f.strong = add_font(atlas, "DejaVuSans-Bold.ttf", 15.0f);
  f.mono = add_font(atlas, "DejaVuSansMono.ttf", 14.0f);
  f.small = add_font(atlas, "DejaVuSans.ttf", 12.0f);
  f.medium = add_font(atlas, "DejaVuSans-Bold.ttf", 16.0f);
  f.large = add_font(atlas, "DejaVuSans.ttf", 18.0f);
  f.large_strong = add_font(atlas, "DejaVuSans-Bold.ttf", 18.0f);
  // Only as tall as the glyphs need. The font files, read once per size
  // (some 5 MiB), are not needed once the glyphs are drawn.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  atlas.Build();
  atlas.ClearInputData();
  return f;
}

const Fonts& fonts() {
  const auto* registered = static_cast<const Fonts*>(ImGui::GetIO().UserData);
  return registered ? *registered : kNoFonts;
}

}  // namespace ludorin::ui

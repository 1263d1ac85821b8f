/*
 * Embeds three font files in the program's read-only data and hands out their bytes by file name.
 * The assembler places a label before and after each file, and the lookup turns each such pair
 * into a view.
 */
#include "app/ui/bundled_fonts.h"

#include <array>

// Windows has no DejaVu, so the build machine's files (fonts-dejavu-core,
// LUDORIN_FONT_DIR) are assembled into the program as they are.
#define LUDORIN_BUNDLE_FONT(symbol, file)                                    \
  asm(".section .rdata,\"dr\"\n"                                            \
      ".balign 16\n"                                                        \
      #symbol ":\n"                                                         \
      ".incbin \"" LUDORIN_FONT_DIR "/" file "\"\n" #symbol "_end:\n"       \
      ".text\n");                                                           \
  extern "C" const char symbol[];                                          \
  extern "C" const char symbol##_end[];

// The size is the distance between the two labels. The end label comes before the next font's
// alignment padding, so a file of 1000 bytes gives 1000, though the next one starts at 1008.
LUDORIN_BUNDLE_FONT(ludorin_font_sans, "DejaVuSans.ttf")
LUDORIN_BUNDLE_FONT(ludorin_font_sans_bold, "DejaVuSans-Bold.ttf")
LUDORIN_BUNDLE_FONT(ludorin_font_mono, "DejaVuSansMono.ttf")

namespace ludorin::ui {

std::optional<std::string_view> bundled_font(std::string_view file) {
  struct Bundled {
    std::string_view name;
    const char* begin;
    const char* end;
  };
  static const std::array<Bundled, 3> fonts{{
      {"DejaVuSans.ttf", ludorin_font_sans, ludorin_font_sans_end},
      {"DejaVuSans-Bold.ttf", ludorin_font_sans_bold, ludorin_font_sans_bold_end},
      {"DejaVuSansMono.ttf", ludorin_font_mono, ludorin_font_mono_end},
  }};
  for (const Bundled& f : fonts) {
    // The name must match exactly. The view points into the program image: nothing is copied, and
    // the caller must not free it.
    if (f.name == file) return std::string_view(f.begin, static_cast<std::size_t>(f.end - f.begin));
  }
  return std::nullopt;
}

}  // namespace ludorin::ui

#include "app/ui/bundled_fonts.h"

namespace ludorin::ui {

// Linux has the fonts as a package (fonts-dejavu-core).
std::optional<std::string_view> bundled_font(std::string_view) { return std::nullopt; }

}  // namespace ludorin::ui

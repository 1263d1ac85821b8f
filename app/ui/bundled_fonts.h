#pragma once
// Fonts carried inside the program, for systems that do not have DejaVu
// installed where Linux keeps it.

#include <optional>
#include <string_view>

namespace ludorin::ui {

// The bytes of the named font file ("DejaVuSans.ttf"), or nullopt when this
// build reads fonts from the system.
std::optional<std::string_view> bundled_font(std::string_view file);

}  // namespace ludorin::ui

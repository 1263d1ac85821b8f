#pragma once
#include <string>
#include <string_view>

namespace ludorin {

// Full Unicode lower-casing (language-neutral), as the library sorts and
// searches names: "Großes İstanbul ÄÖÜ" → "großes i̇stanbul äöü".
std::string lower_case(std::string_view text);

}  // namespace ludorin

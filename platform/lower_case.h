#pragma once
#include <string>
#include <string_view>

namespace ludorin::platform {

// Full Unicode lower-casing (language-neutral), as the library sorts and
// searches names: "Großes İstanbul ÄÖÜ" → "großes i̇stanbul äöü", and a
// word-final "Σ" becomes "ς". Each invalid UTF-8 sequence (its longest
// start that could still have been valid, or one byte) becomes U+FFFD.
std::string lower_case(std::string_view text);

}  // namespace ludorin::platform

/*
 * Converts between UTF-8 text and native path strings, with the branch chosen at compile time by
 * the path's character type. Wide paths go through UTF-16 and have malformed parts replaced;
 * narrow ones have their bytes copied unchanged. exact_utf8_text differs in that it checks first
 * and gives nullopt where the others would replace or pass on invalid text.
 */
#include "platform/utf8_path.h"

#include <utf8.h>

#include <iterator>
#include <type_traits>

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;
constexpr bool kWide = std::is_same_v<fs::path::value_type, wchar_t>;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The index of the first unpaired surrogate, or npos.
template <class Wide>
std::size_t first_unpaired(const Wide& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<char32_t>(text[i]);
    // A high surrogate directly followed by a low one is a valid pair and both are skipped: D83D
    // DE00 passes, while D83D 0041 is reported at the D83D.
    if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(static_cast<char32_t>(text[i + 1]))) {
      ++i;
    } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
      return i;
    }
  }
  return Wide::npos;
}

template <class Wide>
std::string wide_to_utf8(Wide text) {
  // utf16to8 throws on an unpaired surrogate, so these are replaced first. U+FFFD is no surrogate
  // itself, so each round leaves one fewer and the loop ends.
  for (std::size_t i = first_unpaired(text); i != Wide::npos; i = first_unpaired(text)) text[i] = 0xFFFD;
  std::string out;
  utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
  return out;
}

template <class Wide>
Wide utf8_to_wide(std::string_view text) {
  // utf8to16 throws on malformed input, so it is given a repaired copy.
  std::string valid;
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  Wide out;
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

std::string native_to_utf8(const Native& text) {
  if constexpr (kWide) return wide_to_utf8(text);
  else return std::string(text.begin(), text.end());
}

}  // namespace

fs::path path_from_utf8(std::string_view text) {
  if constexpr (kWide) return fs::path(utf8_to_wide<Native>(text));
  else return fs::path(Native(text.begin(), text.end()));
}

fs::path join_utf8(const fs::path& base, std::string_view name) { return base / path_from_utf8(name); }

std::string utf8_text(const fs::path& path) { return native_to_utf8(path.native()); }

std::string generic_utf8_text(const fs::path& path) {
  return native_to_utf8(path.generic_string<fs::path::value_type>());
}

std::optional<std::string> exact_utf8_text(const fs::path& path) {
  const Native& native = path.native();
  if constexpr (kWide) {
    if (first_unpaired(native) != Native::npos) return std::nullopt;
  } else {
    if (!utf8::is_valid(native.begin(), native.end())) return std::nullopt;
  }
  return native_to_utf8(native);
}

}  // namespace ludorin::platform

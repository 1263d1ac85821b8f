#include "platform/lower_case.h"

#include <windows.h>

#include <utf8.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/windows/case_properties.h"

namespace ludorin::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalSigma = 0x03A3;

// Code points from UTF-8. Each invalid sequence becomes one U+FFFD: the
// longest start of a sequence that could still have become valid, or else
// a single byte (the Unicode recommendation, which ICU follows too).
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07;
    if (lead == 0xE0) low = 0xA0;          // overlong
    else if (lead == 0xED) high = 0x9F;    // surrogates
    else if (lead == 0xF0) low = 0x90;     // overlong
    else if (lead == 0xF4) high = 0x8F;    // beyond U+10FFFF
    std::size_t taken = 1;
    while (length != 0 && taken < length && i + taken < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + taken]);
      if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
      c = (c << 6) | (next & 0x3F);
      ++taken;
    }
    out += (length != 0 && taken == length) ? c : kReplacement;
    i += taken;
  }
  return out;
}

// Root-locale lower-casing that the system's tables do not give: the one
// mapping to two characters, and capitals they leave as they are.
std::u32string_view special_lower(char32_t c) {
  switch (c) {
    case 0x0130: return U"i\u0307";  // İ
    case 0x01C5: return U"\u01C6";   // title-case digraphs ǅ ǈ ǋ ǲ
    case 0x01C8: return U"\u01C9";
    case 0x01CB: return U"\u01CC";
    case 0x01F2: return U"\u01F3";
    case 0x03F4: return U"\u03B8";   // ϴ
    case 0x1E9E: return U"\u00DF";   // ẞ
    case 0x2126: return U"\u03C9";   // Ohm sign
    case 0x212A: return U"k";        // Kelvin sign
    case 0x212B: return U"\u00E5";   // Ångström sign
    default: return {};
  }
}

// A capital sigma after a cased letter and not before one, with
// case-ignorable characters (apostrophes, accents) skipped on both sides.
bool ends_a_word(const std::u32string& text, std::size_t at) {
  bool after_cased = false;
  for (std::size_t j = at; j-- > 0;) {
    if (is_case_ignorable(text[j])) continue;
    after_cased = is_cased(text[j]);
    break;
  }
  if (!after_cased) return false;
  for (std::size_t j = at + 1; j < text.size(); ++j) {
    if (is_case_ignorable(text[j])) continue;
    return !is_cased(text[j]);
  }
  return true;
}

void append_utf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::string lower_case(std::string_view text) {
  const std::u32string decoded = decode_utf8(text);
  std::wstring wide;
  wide.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char32_t c = decoded[i];
    if (c == kCapitalSigma) {
      append_utf16(wide, ends_a_word(decoded, i) ? 0x03C2 : 0x03C3);
    } else if (const auto special = special_lower(c); !special.empty()) {
      for (const char32_t s : special) append_utf16(wide, s);
    } else {
      append_utf16(wide, c);
    }
  }
  if (wide.empty()) return {};
  // Lower-casing keeps the length in UTF-16 units; the size is asked for all
  // the same rather than assumed.
  const int size = static_cast<int>(wide.size());
  const int needed = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), size, nullptr, 0, nullptr,
                                   nullptr, 0);
  std::wstring lowered(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  if (needed <= 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), size, lowered.data(), needed,
                                   nullptr, nullptr, 0) != needed)
    lowered = wide;  // not lower-cased beats no text
  std::string out;
  utf8::utf16to8(lowered.begin(), lowered.end(), std::back_inserter(out));
  return out;
}

}  // namespace ludorin::platform

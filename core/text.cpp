/*
 * Trims, checks, repairs and escapes text that may hold malformed UTF-8. The trimming functions
 * return a slice of their argument, valid only as long as the caller's bytes, while the repairing
 * ones build new strings. Bytes are validated or repaired before they are decoded, so a broken
 * sequence ends a trim or becomes a replacement character.
 */
#include "core/text.h"

#include <fmt/format.h>
#include <utf8.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace ludorin {

namespace {

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The code point of the valid character `one_char`, or nothing when it is
// not exactly one well-formed character.
std::optional<char32_t> single_code_point(std::string_view one_char) {
  if (one_char.empty() || !utf8::is_valid(one_char.begin(), one_char.end())) return std::nullopt;
  auto it = one_char.begin();
  // Decoding without checks is fine after the validation above; bytes left over mean there was
  // more than one character.
  const char32_t c = utf8::unchecked::next(it);
  if (it != one_char.end()) return std::nullopt;
  return c;
}

// Reads the width from the high bits alone. A continuation byte or an impossible lead gives 1, and
// that single byte then fails the caller's validation.
std::size_t lead_width(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// How many bytes from `i` form the start of a sequence that could still be
// completed; the text is known to be invalid at `i`. Nothing when the text
// ends inside such a start.
std::optional<std::size_t> bad_sequence_length(std::string_view text, std::size_t i) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = s[i];
  std::size_t width = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) width = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    width = 3;
    if (lead == 0xE0) low = 0xA0;        // no overlong forms
    else if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
    if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  }
  // Bytes that can never start a sequence, such as 0x80, 0xC0 or 0xFF, count as one bad byte.
  if (width == 0) return 1;
  // Counts the bytes that fit before the first misfit. E2 82 41 gives 2, because 41 cannot be the
  // third byte; E2 82 at the end of the text gives nothing, because it could still be completed.
  for (std::size_t k = 1; k < width; ++k) {
    if (i + k >= text.size()) return std::nullopt;
    const unsigned char c = s[i + k];
    const bool ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return k;
  }
  return width;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (!text.empty()) {
    // Capped at what is left, so a character cut off at the end becomes a short slice that fails
    // validation and stops the loop.
    const std::size_t len = std::min(lead_width(static_cast<unsigned char>(text.front())), text.size());
    const auto c = single_code_point(text.substr(0, len));
    if (!c || !is_unicode_space(*c)) break;
    text.remove_prefix(len);
  }
  // At most three steps back, as a character has up to four bytes. For "a" followed by E3 80 80
  // (U+3000), the start moves from index 3 to 1 and three bytes are cut.
  while (!text.empty()) {
    // Step back over continuation bytes to the start of the last character.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto c = single_code_point(text.substr(start));
    if (!c || !is_unicode_space(*c)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

std::string_view trim_ascii_space(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool is_valid_utf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

Status check_utf8(std::string_view text) {
  const auto bad = utf8::find_invalid(text.begin(), text.end());
  if (bad == text.end()) return {};
  const auto index = static_cast<std::size_t>(bad - text.begin());
  const auto length = bad_sequence_length(text, index);
  if (!length) return fail(fmt::format("incomplete utf-8 byte sequence from index {}", index));
  return fail(fmt::format("invalid utf-8 sequence of {} bytes from index {}", *length, index));
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(out));
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, whatever the locale; bytes of non-ASCII characters must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string printable(std::string_view text, std::size_t limit) {
  std::string valid;
  // Repaired first because the checked decoding below throws on malformed input. The view then
  // points into the local copy, which must outlive the loop.
  if (!utf8::is_valid(text.begin(), text.end())) {
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    text = valid;
  }
  std::string out;
  auto it = text.begin();
  // The limit counts code points read, not characters written: "ab", a line break and "cd" with a
  // limit of 3 give ab\n… although the escape takes two characters.
  for (std::size_t count = 0; it != text.end() && count < limit; ++count) {
    const auto start = it;
    const std::uint32_t cp = utf8::next(it, text.end());
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) {
      switch (cp) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += fmt::format("\\u{:04x}", cp);
      }
    } else {
      out.append(start, it);
    }
  }
  // Text of exactly the limit's length has been read to its end and gets no ellipsis.
  if (it != text.end()) out += "…";
  return out;
}

}  // namespace ludorin

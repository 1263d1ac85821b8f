/*
 * Trims whole characters, first from the front and then from the back, by narrowing the view
 * without copying text. At each end a character is measured, decoded and compared with the white
 * space list, and the first one that does not match stops that loop.
 */
#include "server/text_trim.h"

#include <cstdint>

namespace ludorin {

namespace {

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Decodes the character of `len` bytes at `p`; 0xFFFFFFFF when malformed.
char32_t decode(const unsigned char* p, std::size_t len) {
  if (len == 1) return p[0] < 0x80 ? p[0] : 0xFFFFFFFF;
  const unsigned lead = p[0];
  // The mask keeps the payload bits of the lead byte, and each later byte adds six: E2 80 83 goes
  // 0x2, 0x80, 0x2003, which is a space.
  char32_t c = len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (p[i] & 0x3F);
  }
  return c;
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  // A lambda rather than a stored pointer, because remove_prefix moves text.data().
  auto bytes = [&] { return reinterpret_cast<const unsigned char*>(text.data()); };
  while (!text.empty()) {
    const std::size_t len = sequence_length(bytes()[0]);
    // The length tests come first so that decode never reads past the end of the view.
    if (len == 0 || len > text.size() || !is_unicode_space(decode(bytes(), len))) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    // Step back over continuation bytes to the start of the last character.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (bytes()[start] & 0xC0) == 0x80) --start;
    const std::size_t len = text.size() - start;
    // The lead byte must announce exactly the bytes stepped over; a stray continuation byte gives
    // length 0 and stops here.
    if (sequence_length(bytes()[start]) != len || !is_unicode_space(decode(bytes() + start, len))) break;
    text.remove_suffix(len);
  }
  return text;
}

}  // namespace ludorin

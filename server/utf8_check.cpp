/*
 * Walks the text once, sequence by sequence: the lead byte sets the width and narrows the range of
 * the second byte, then the following bytes are checked in order. The first violation ends the
 * walk with the index where its sequence starts.
 */
#include "server/utf8_check.h"

#include <fmt/format.h>

namespace ludorin {

Status check_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Stays 0 for bytes that cannot lead a sequence: 80 to BF, C0, C1 and F5 to FF.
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
    if (width == 0) return fail(fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i));
    for (std::size_t k = 1; k < width; ++k) {
      // Tested byte by byte, so a wrong byte is reported before a missing one: E2 41 is invalid,
      // E2 82 at the end is incomplete.
      if (i + k >= n) return fail(fmt::format("incomplete utf-8 byte sequence from index {}", i));
      const unsigned char c = s[i + k];
      const bool ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
      // k equals the number of good bytes so far, lead included: E2 82 41 reports 2.
      if (!ok) return fail(fmt::format("invalid utf-8 sequence of {} bytes from index {}", k, i));
    }
    i += width;
  }
  return {};
}

}  // namespace ludorin

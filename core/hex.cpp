/*
 * Converts between bytes and hexadecimal text and checks the form of a SHA-256 text. Decoding and
 * checking both rely on nibble, so they accept the same digits.
 */
#include "core/hex.h"

namespace ludorin {

namespace {

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Result<std::vector<unsigned char>> decode_hex(std::string_view text) {
  // An even length keeps text[i + 1] below in range; an empty text passes and decodes to no bytes.
  if (text.size() % 2 != 0) return fail(std::string("Ungültiger Hex-Wert"));
  std::vector<unsigned char> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = nibble(text[i]);
    const int low = nibble(text[i + 1]);
    // Tested before combining, because nibble's -1 would otherwise end up in the byte. "7f" gives
    // 7 and 15, hence 7 << 4 | 15 = 127.
    if (high < 0 || low < 0) return fail(std::string("Ungültiger Hex-Wert"));
    bytes.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return bytes;
}

std::string encode_hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

bool is_sha256_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (nibble(c) < 0) return false;
  return true;
}

}  // namespace ludorin

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace ludorin {

// Pairs of ASCII hexadecimal digits (either case), high nibble first.
// Anything else, or an odd length, is "Ungültiger Hex-Wert".
Result<std::vector<unsigned char>> decode_hex(std::string_view text);

// Lower-case hexadecimal digits.
std::string encode_hex(const unsigned char* bytes, std::size_t size);
inline std::string encode_hex(const std::vector<unsigned char>& bytes) {
  return encode_hex(bytes.data(), bytes.size());
}

// Exactly 64 hexadecimal digits in either case: a SHA-256 text.
bool is_sha256_text(std::string_view text);

}  // namespace ludorin

#pragma once
// Small text helpers shared by every layer: white-space trimming, UTF-8
// checks and repair, ASCII case-insensitive comparison.

#include <string>
#include <string_view>

#include "core/error.h"

namespace ludorin {

// Removes Unicode white space (line breaks included) from both ends of UTF-8
// text. Bytes that do not form a valid character end the trimming there.
std::string_view trim_unicode_space(std::string_view text);

// Removes ASCII spaces, tabs and line breaks from both ends.
std::string_view trim_ascii_space(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Succeeds for valid UTF-8. Otherwise "invalid utf-8 sequence of {n} bytes
// from index {index}" (n: how many bytes at that index start a sequence that
// cannot be completed) or "incomplete utf-8 byte sequence from index
// {index}" when the text ends inside a sequence.
Status check_utf8(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace ludorin

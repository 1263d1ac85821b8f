#pragma once
// Small text helpers shared by every layer: white-space trimming, UTF-8
// checks and repair, ASCII case-insensitive comparison.

#include <string>
#include <string_view>

#include "platform/error.h"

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

// Text from outside (names and paths from a server, error texts that quote
// them) as it may be shown: C0 and C1 controls and DEL, which start terminal
// escape sequences, and NUL, which cuts text short, written as "\n", "\r",
// "\t" or "\u001b"; invalid UTF-8 becomes U+FFFD. At most `limit` code
// points, then "…".
std::string printable(std::string_view text, std::size_t limit = std::string_view::npos);

}  // namespace ludorin

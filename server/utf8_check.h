#pragma once
#include <string_view>

#include "core/error.h"

namespace ludorin {

// Succeeds for valid UTF-8. Otherwise "invalid utf-8 sequence of {n} bytes
// from index {index}" (n: how many bytes at that index start a sequence that
// cannot be completed) or "incomplete utf-8 byte sequence from index
// {index}" when the text ends inside a sequence.
Status check_utf8(std::string_view text);

}  // namespace ludorin

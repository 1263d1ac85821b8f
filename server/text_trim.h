#pragma once
#include <string_view>

namespace ludorin {

// Removes Unicode white space (line breaks included) from both ends of UTF-8
// text. Bytes that do not form a valid character end the trimming there.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace ludorin

#pragma once
// UTF-8 inside the program, UTF-16 at every Windows call.

#include <string>
#include <string_view>

namespace ludorin::platform {

// Invalid UTF-8 becomes U+FFFD, as a lone UTF-16 surrogate does the other
// way: a name is never cut short by a bad character.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace ludorin::platform

#pragma once
// Failure texts from libraries (the HTTP client's causes, TLS) reach the
// user inside German messages. At the display boundary each known class is
// said in German with the original words kept in parentheses, so the detail
// a bug report needs stays visible.

#include <string>
#include <string_view>

namespace ludorin {

// "https://host/latest.json: host not found" becomes
// "https://host/latest.json: Server nicht gefunden (host not found)". Text
// with no known class is returned as it is.
std::string error_in_german(std::string_view text);

}  // namespace ludorin

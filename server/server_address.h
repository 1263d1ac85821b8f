#pragma once
// A configured server line, parsed: a web address or a folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace ludorin {

struct ServerAddress {
  enum class Kind { Http, Folder };
  Kind kind = Kind::Folder;
  std::string base_url;           // Kind::Http: without trailing "/"
  std::filesystem::path folder;   // Kind::Folder: the trimmed text as written

  bool operator==(const ServerAddress&) const = default;
};

// Never fails. Only the exact lower-case prefixes "http://" and "https://"
// make a web address; every other text is a folder.
ServerAddress parse_server_address(std::string_view text);

}  // namespace ludorin

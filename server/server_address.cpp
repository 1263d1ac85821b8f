/*
 * Sorts a configured text into web address or folder by its prefix and fills only the matching
 * field, leaving the other empty.
 */
#include "server/server_address.h"

#include "core/text.h"
#include "platform/utf8_path.h"

namespace ludorin {

ServerAddress parse_server_address(std::string_view text) {
  const std::string_view trimmed = trim_unicode_space(text);
  ServerAddress address;
  if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
    std::string_view base = trimmed;
    while (base.ends_with('/')) base.remove_suffix(1);
    address.kind = ServerAddress::Kind::Http;
    address.base_url = std::string(base);
  } else {
    address.kind = ServerAddress::Kind::Folder;
    address.folder = platform::path_from_utf8(trimmed);
  }
  return address;
}

}  // namespace ludorin

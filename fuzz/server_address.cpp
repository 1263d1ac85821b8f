// A server line from the settings or a manifest: any text gives an address,
// a web address keeps its scheme and loses every trailing "/" (so
// "http://" alone leaves "http:"), and parsing what was made gives the same
// address again.
#include <string>

#include "fuzz/check.h"
#include "server/server_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  const std::string_view text = fuzz::text_of(data, size);
  const ServerAddress address = parse_server_address(text);
  if (address.kind == ServerAddress::Kind::Http) {
    const std::string_view url = address.base_url;
    fuzz::check(url.starts_with("http:") || url.starts_with("https:"),
                "a web address without its scheme", url);
    fuzz::check(!url.ends_with('/'), "a web address that ends in /", url);
    fuzz::check(text.find(url) != std::string_view::npos, "a web address not taken from the text", url);
    fuzz::check(parse_server_address(std::string(url) + "///") == address,
                "a web address parses differently", url);
  } else {
    const std::string& folder = address.folder.native();
    fuzz::check(address.base_url.empty(), "a folder with a web address", address.base_url);
    fuzz::check(text.find(folder) != std::string_view::npos, "a folder not taken from the text", folder);
    fuzz::check(parse_server_address(folder) == address, "a folder parses differently", folder);
  }
  return 0;
}

/*
 * Downloads and parses each server's "catalog.json"; a failure becomes that server's own error
 * text, so the servers after it are still asked.
 */
#include "app/server_refresh.h"

#include "server/server_address.h"
#include "server/server_file.h"

namespace ludorin {

ServerCatalog fetch_catalog(const std::string& server, std::stop_token stop) {
  ServerCatalog out{server, {}};
  auto bytes = fetch_server_file(parse_server_address(server), "catalog.json", kMaxWholeFileBytes,
                                 [&stop] { return stop.stop_requested(); });
  if (!bytes) {
    out.result = tl::unexpected(bytes.error().text());
    return out;
  }
  auto catalog = parse_catalog(*bytes);
  if (!catalog) out.result = tl::unexpected(catalog.error().text());
  else out.result = std::move(catalog->games);
  return out;
}

std::vector<ServerCatalog> fetch_catalogs(const std::vector<std::string>& servers, std::stop_token stop) {
  std::vector<ServerCatalog> out;
  for (const std::string& server : servers) {
    // Tested between servers, while the running fetch polls the same token. A stop during the last
    // fetch still returns a list, so the caller tests the token again.
    if (stop.stop_requested()) return {};
    out.push_back(fetch_catalog(server, stop));
  }
  return out;
}

}  // namespace ludorin

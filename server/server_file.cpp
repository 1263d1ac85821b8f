#include "server/server_file.h"

#include "core/read_file.h"
#include "server/http_client.h"
#include "server/safe_path.h"

namespace ludorin {

Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name) {
  if (server.kind == ServerAddress::Kind::Http)
    return http_get_whole(shared_http_client(), server.base_url + "/" + std::string(name));

  auto relative = safe_relative_path(name);
  if (!relative) return fail(relative.error());
  const std::filesystem::path path = server.folder / *relative;
  auto bytes = read_file(path);
  if (!bytes) return fail(path.string() + " nicht lesbar", bytes.error());
  return bytes;
}

}  // namespace ludorin

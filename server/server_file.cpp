#include "server/server_file.h"

#include <cerrno>
#include <new>

#include "platform/regular_file.h"
#include "platform/utf8_path.h"
#include "server/http_client.h"
#include "server/safe_path.h"

namespace ludorin {

namespace {

Result<std::string> fetch_from_folder(const std::filesystem::path& folder, std::string_view name) {
  auto relative = safe_relative_path(name);
  if (!relative) return fail(relative.error());
  const std::filesystem::path path = folder / *relative;
  try {
    auto bytes = platform::read_regular_file(path, kMaxWholeFileBytes);
    if (!bytes) return fail(platform::utf8_text(path) + " nicht lesbar", bytes.error());
    return bytes;
  } catch (const std::bad_alloc&) {
    return fail(platform::utf8_text(path) + " nicht lesbar", Error(os_error_text(ENOMEM)));
  }
}

}  // namespace

Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name) {
  if (server.kind == ServerAddress::Kind::Http)
    return http_get_whole(shared_http_client(), server.base_url + "/" + std::string(name));
  return fetch_from_folder(server.folder, name);
}

}  // namespace ludorin

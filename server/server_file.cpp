/*
 * Fetches one named file from either kind of server. A folder server goes through the path check
 * and then a size-limited read, while a web server goes through the shared HTTP client, whose two
 * slowness errors are wrapped in a text that gives the limit or rule concerned.
 */
#include "server/server_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <new>

#include "platform/regular_file.h"
#include "platform/utf8_path.h"
#include "server/http_client.h"
#include "server/safe_path.h"

namespace ludorin {

namespace {

Result<std::string> fetch_from_folder(const std::filesystem::path& folder, std::string_view name, std::size_t limit) {
  // The check has to come before the join: operator/ would let an absolute name replace the
  // folder, and ".." could climb out of it.
  auto relative = safe_relative_path(name);
  if (!relative) return fail(relative.error());
  const std::filesystem::path path = folder / *relative;
  // Running out of memory during the read becomes an ordinary ENOMEM error, so the caller handles
  // it like an unreadable file.
  try {
    auto bytes = platform::read_regular_file(path, limit);
    if (!bytes) return fail(platform::utf8_text(path) + " nicht lesbar", bytes.error());
    return bytes;
  } catch (const std::bad_alloc&) {
    return fail(platform::utf8_text(path) + " nicht lesbar", Error(os_error_text(ENOMEM)));
  }
}

}  // namespace

Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name, std::size_t limit,
                                      const std::function<bool()>& abort) {
  if (server.kind == ServerAddress::Kind::Folder) return fetch_from_folder(server.folder, name, limit);
  HttpClient& http = shared_http_client();
  auto bytes = http_get_whole(http, server.base_url + "/" + std::string(name), limit, abort);
  if (bytes) return bytes;
  if (is_time_limit_error(bytes.error()))
    return fail(bytes.error().wrap(fmt::format("Server antwortet zu langsam ({})", timeout_text(http.whole_file_limit()))));
  if (is_slow_error(bytes.error()))
    return fail(bytes.error().wrap(fmt::format("Server sendet zu langsam ({})", http.slow_rule_text())));
  return bytes;
}

}  // namespace ludorin

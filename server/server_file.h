#pragma once
#include <string>
#include <string_view>

#include "core/error.h"
#include "server/http_client.h"
#include "server/server_address.h"

namespace ludorin {

// One whole file of a server, by its "/"-separated name, at most its first
// `limit` bytes. Over HTTP the name goes into the URL unchanged and the
// request ends after the client's whole-file limit ("Server antwortet zu
// langsam ({t})"); from a folder the name must pass safe_relative_path and
// only a regular file is read.
Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name,
                                      std::size_t limit = kMaxWholeFileBytes);

}  // namespace ludorin

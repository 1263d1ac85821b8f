#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "server/http_client.h"
#include "server/server_address.h"

namespace ludorin {

// One whole file of a server, by its "/"-separated name, at most its first
// `limit` bytes. Over HTTP the name goes into the URL unchanged and the
// request ends after the client's whole-file limit ("Server antwortet zu
// langsam ({t})"); from a folder the name must pass safe_relative_path and
// only a regular file is read.
// `abort`, asked about once a second while an HTTP request waits, ends it
// (closing the window must not wait for a server that never answers).
Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name,
                                      std::size_t limit = kMaxWholeFileBytes, const std::function<bool()>& abort = {});

}  // namespace ludorin

#pragma once
#include <string>
#include <string_view>

#include "core/error.h"
#include "server/server_address.h"

namespace ludorin {

// One whole file of a server, by its "/"-separated name, at most its first
// 64 MiB. Over HTTP the name goes into the URL unchanged; from a folder the
// name must pass safe_relative_path and only a regular file is read.
Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name);

}  // namespace ludorin

#pragma once
#include <string>
#include <string_view>

#include "core/error.h"
#include "server/server_address.h"

namespace ludorin {

// One whole file of a server, by its "/"-separated name. Over HTTP the name
// goes into the URL unchanged and at most 64 MiB are read; from a folder the
// name must pass safe_relative_path and the file is read whole.
Result<std::string> fetch_server_file(const ServerAddress& server, std::string_view name);

}  // namespace ludorin

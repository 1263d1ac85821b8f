#pragma once
// Reading files whose content someone else controls. Only regular files are
// opened: a FIFO would block the reader for ever and a device such as
// /dev/zero never ends, so both are refused before anything is read.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/error.h"

namespace ludorin::platform {

// At most the first `limit` bytes of a regular file (links followed); what
// lies beyond is not read. Errors carry the system's description only.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace ludorin::platform

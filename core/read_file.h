#pragma once
#include <filesystem>
#include <string>

#include "platform/error.h"

namespace ludorin {

// The whole file as bytes; the error carries the system's description.
Result<std::string> read_file(const std::filesystem::path& path);

}  // namespace ludorin

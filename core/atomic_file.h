#pragma once
#include <filesystem>
#include <string_view>

#include "platform/error.h"

namespace ludorin {

// Writes a whole file so that readers see either the old or the new content:
// parent folders are created, the bytes go to a "tmp" sibling (the extension
// replaced by "tmp") which is flushed to stable storage and then renamed over
// the target. The error carries only the operating system's description.
Status write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// The temporary sibling used by write_file_atomic: config.toml -> config.tmp.
std::filesystem::path temporary_sibling(const std::filesystem::path& path);

}  // namespace ludorin

#pragma once
#include <filesystem>
#include <vector>

#include "platform/dir_walk.h"

namespace ludorin {

// Every regular file below `dir`, through all levels of subfolders, as
// paths relative to it (prefixed with `prefix`). Links are not followed;
// folders that cannot be read are skipped.
void list_regular_files(const platform::DirHandle& dir, const std::filesystem::path& prefix,
                        std::vector<std::filesystem::path>& out);

}  // namespace ludorin

/*
 * Renames through the standard library and hands its error code straight back.
 */
#include "platform/rename_path.h"

namespace ludorin::platform {

void rename_path(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  std::filesystem::rename(from, to, ec);
}

}  // namespace ludorin::platform

/*
 * Renames a path, replacing an existing file at the target; a move to another volume fails, as
 * MOVEFILE_COPY_ALLOWED is not given.
 */
#include "platform/rename_path.h"
#include "platform/windows/long_path.h"

#include <windows.h>

namespace ludorin::platform {

void rename_path(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  ec.clear();
  if (!::MoveFileExW(extended_path(from).c_str(), extended_path(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace ludorin::platform

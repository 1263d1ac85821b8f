#include "platform/rename_path.h"

#include <windows.h>

namespace ludorin::platform {

void rename_path(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  ec.clear();
  // Write-through: the rename is on the disk when this returns, as an
  // install's swap of folders must be before the state says it happened.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

}  // namespace ludorin::platform

#pragma once
// A rename that reports the system's own reason. On Windows, std::filesystem
// turns every failure but "access denied" into "Input/output error", which
// would hide a file held open by another program.

#include <filesystem>
#include <system_error>

namespace ludorin::platform {

// Renames a file or folder; a file at `to` is replaced. Sets `ec` on failure.
void rename_path(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

}  // namespace ludorin::platform

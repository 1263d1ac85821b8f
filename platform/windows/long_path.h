#pragma once
// Windows refuses paths of MAX_PATH (260) characters or more in their
// classic form unless the machine has opted in. The extended form
// ("\\?\C:\…", "\\?\UNC\server\share\…") reaches every length; it must be
// absolute, use "\" alone and hold no "." or "..", so a long path is
// resolved first. Short paths are handed on as they are.

#include <filesystem>
#include <string>

namespace ludorin::platform {

std::wstring extended_path(const std::filesystem::path& path);

}  // namespace ludorin::platform

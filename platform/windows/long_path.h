#pragma once
// Windows refuses paths of MAX_PATH (260) characters or more in their
// classic form unless the machine has opted in. The extended form
// ("\\?\C:\…", "\\?\UNC\server\share\…") reaches every length; it must be
// absolute, use "\" alone and hold no "." or "..", so a long path is
// resolved first. Short paths are handed on as they are.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace ludorin::platform {

enum class ExtendedWhen { Needed, Always };
std::wstring extended_path(const std::filesystem::path& path, ExtendedWhen when = ExtendedWhen::Needed);

// The classic limit less room for a final "\", which a working directory
// needs.
inline constexpr std::size_t kClassicPathMax = 258;

// The short (8.3) form of `path`, plain (no "\\?\"); nullopt where the volume
// keeps no short names or the system refuses.
std::optional<std::wstring> short_path(const std::filesystem::path& path);

}  // namespace ludorin::platform

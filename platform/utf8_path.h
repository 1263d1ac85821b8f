#pragma once
// Paths to and from UTF-8 text. On Windows a path holds UTF-16 and the
// standard library's std::string conversions use the ANSI code page, so
// every name that comes from our files, the network or the user goes
// through these instead of path(std::string) or path::string().

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ludorin::platform {

// On Windows an invalid sequence becomes U+FFFD, as UTF-16 cannot hold it;
// elsewhere the bytes are kept as they are.
std::filesystem::path path_from_utf8(std::string_view text);

// base / name, with name taken as UTF-8.
std::filesystem::path join_utf8(const std::filesystem::path& base, std::string_view name);

// For messages and display. On Windows an unpaired surrogate becomes U+FFFD;
// elsewhere the bytes are returned as they are, valid or not.
std::string utf8_text(const std::filesystem::path& path);

// The same with "/" between the parts on every system.
std::string generic_utf8_text(const std::filesystem::path& path);

// The exact text for files we write, or nullopt when the path is not valid
// Unicode and could not be read back as the same path.
std::optional<std::string> exact_utf8_text(const std::filesystem::path& path);

}  // namespace ludorin::platform

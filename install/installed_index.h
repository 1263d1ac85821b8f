#pragma once
// "files.json" in ".ludorin" of every installed version: what the install
// put there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "server/release.h"

namespace ludorin {

struct InstalledIndex {
  std::string version;
  std::string platform;
  PlatformBuild build;  // exactly as listed in the release
  // How the release cut the build's chunk lists; an update cut the same way
  // finds its chunks in them without reading the files.
  std::optional<ChunkParams> chunking;
  bool operator==(const InstalledIndex&) const = default;
};

// {version folder}/.ludorin/files.json
std::filesystem::path installed_index_path(const std::filesystem::path& version_folder);

// The index of a version folder; nothing when the file is missing,
// unreadable or invalid in any way.
std::optional<InstalledIndex> read_installed_index(const std::filesystem::path& version_folder);
Result<InstalledIndex> parse_installed_index(std::string_view text);

// Compact JSON on one line without a final line break, keys in a fixed
// order: version, platform, build (exe, args, files (path, size, sha256,
// chunks)), then chunking when the release had it.
std::string render_installed_index(const InstalledIndex& index);

// Writes the rendered index to installed_index_path(); the error carries the
// system's description.
Status write_installed_index(const std::filesystem::path& version_folder, const InstalledIndex& index);

}  // namespace ludorin

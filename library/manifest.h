#pragma once
// The project manifest "ludorin.toml": what one game or program tells the
// library about itself.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_kind.h"
#include "platform/error.h"

namespace ludorin {

inline constexpr const char* kManifestFileName = "ludorin.toml";

struct LaunchTarget {
  std::filesystem::path exe;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // ordered by key
  std::optional<std::filesystem::path> workdir;
  bool operator==(const LaunchTarget&) const = default;
};

struct Launch {
  std::optional<LaunchTarget> windows;
  std::optional<LaunchTarget> linux;
  bool operator==(const Launch&) const = default;
};

struct UpdateSource {
  std::string server;
  bool operator==(const UpdateSource&) const = default;
};

struct ProjectManifest {
  std::string id;
  std::string name;
  std::string version;
  EntryKind kind = EntryKind::Game;
  std::string description;
  Launch launch;
  std::optional<UpdateSource> update;
  bool operator==(const ProjectManifest&) const = default;
};

// Reads and checks one manifest file; one bad value rejects the whole file.
Result<ProjectManifest> load_manifest(const std::filesystem::path& path);
// Checks a manifest's text; `source` names it in error positions.
Result<ProjectManifest> parse_manifest(std::string_view text, const std::string& source);

// The id derived from a name: ASCII letters lower-cased, digits kept, every
// run of other characters one "-", no trailing "-".
std::string slugify(std::string_view text);

}  // namespace ludorin

#pragma once
// The release manifest "latest.json": what a server offers for one entry.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_kind.h"
#include "core/error.h"
#include "core/json_reader.h"

namespace ludorin {

struct FileEntry {
  std::string path;    // "/"-separated, relative to the install folder
  std::uint64_t size = 0;
  std::string sha256;  // as written (checked by plan_install)
  bool operator==(const FileEntry&) const = default;
};

struct PlatformBuild {
  std::string exe;
  std::vector<std::string> args;
  std::vector<FileEntry> files;
  bool operator==(const PlatformBuild&) const = default;
};

struct Release {
  std::string id;
  std::string name;
  std::string version;
  EntryKind kind = EntryKind::Game;
  std::string notes;
  std::string description;
  std::uint64_t published_at = 0;
  std::map<std::string, PlatformBuild> platforms;  // by key, byte order
  bool operator==(const Release&) const = default;
};

// Strict reading: unknown keys ignored, repeated and missing keys and wrong
// types are errors with line and column; only white space may follow.
Result<Release> parse_release(std::string_view text);

// Parts shared with the other formats that embed a build.
Result<PlatformBuild> read_platform_build(const json::Document& doc, const json::Node& node);
// "game" or "program", else "unknown variant `{value}`, expected `game` or
// `program`" at the end of the value.
Result<EntryKind> read_entry_kind(const json::Document& doc, const json::Node& node);

}  // namespace ludorin

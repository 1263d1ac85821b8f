#pragma once
// The release manifest "latest.json": what a server offers for one entry.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_kind.h"
#include "platform/error.h"
#include "core/json_reader.h"
#include "core/json_writer.h"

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

// Readers shared with the other formats that embed a build or a kind.
class FileEntryReader final : public json::RecordReader<FileEntry> {
 public:
  FileEntryReader();

 private:
  json::Sink& field(std::size_t index, FileEntry& file) override;
  json::StringReader text_;
  json::U64Reader size_;
};

class PlatformBuildReader final : public json::RecordReader<PlatformBuild> {
 public:
  PlatformBuildReader();

 private:
  json::Sink& field(std::size_t index, PlatformBuild& build) override;
  json::StringReader exe_;
  json::StringArrayReader args_;
  json::ArrayReader<FileEntry, FileEntryReader> files_;
};

// "game" or "program", else "unknown variant `{value}`, expected `game` or
// `program`".
class EntryKindReader final : public json::Sink {
 public:
  EntryKindReader& into(EntryKind& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a string"; }
  Status scalar(const json::Scalar& value) override;

 private:
  EntryKind* target_ = nullptr;
};

// A build as latest.json and the installed-files index write it: exe, args,
// files (path, size, sha256).
void write_platform_build(json::Writer& w, const PlatformBuild& build);

}  // namespace ludorin

#pragma once
// The release manifest "latest.json": what a server offers for one entry.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_kind.h"
#include "platform/error.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "server/content_chunks.h"

namespace ludorin {

// One piece of a large file, stored as an object of its own.
struct Chunk {
  std::string sha256;  // 64 hexadecimal digits, checked when read
  std::uint64_t size = 0;
  bool operator==(const Chunk&) const = default;
};

struct FileEntry {
  std::string path;    // "/"-separated, relative to the install folder
  std::uint64_t size = 0;
  std::string sha256;  // as written (checked by plan_install)
  // The file's content in order, when the release was cut into chunks;
  // sizes add up to `size`. Empty: the file exists only as a whole.
  std::vector<Chunk> chunks;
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
  std::optional<ChunkParams> chunking;  // how files with chunk lists were cut
  bool operator==(const Release&) const = default;
};

// Strict reading: unknown keys ignored, repeated and missing keys and wrong
// types are errors with line and column; only white space may follow.
Result<Release> parse_release(std::string_view text);

// Readers shared with the other formats that embed a build or a kind.
// Chunk lists are checked as they are read: each digest 64 hexadecimal
// digits, no empty chunk, at most kMaxChunksPerFile, sizes adding up to the
// file's size.
class ChunkReader final : public json::RecordReader<Chunk, ChunkReader> {
 public:
  ChunkReader();
  Status end() override;

 private:
  static Fields fields();
  json::StringReader text_;
  json::U64Reader size_;
};

class ChunkListReader final : public json::Sink, public json::ArraySink {
 public:
  ChunkListReader& into(std::vector<Chunk>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a sequence"; }
  json::ArraySink* array() override { return this; }
  json::Sink* item() override;

 private:
  std::vector<Chunk>* target_ = nullptr;
  ChunkReader chunk_;
};

// A release's "chunking", also kept by the installed-files index: a gear
// method with 0 < min_size <= avg_size <= max_size <= 64 MiB, avg_size a
// power of two.
class ChunkParamsReader final : public json::RecordReader<ChunkParams, ChunkParamsReader> {
 public:
  ChunkParamsReader();
  Status end() override;

 private:
  static Fields fields();
  json::StringReader text_;
  json::U64Reader size_;
};

class ChunkingReader final : public json::Sink {
 public:
  ChunkingReader& into(std::optional<ChunkParams>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "struct ChunkParams"; }
  json::ObjectSink* object() override;

 private:
  std::optional<ChunkParams>* target_ = nullptr;
  ChunkParamsReader params_;
};

class FileEntryReader final : public json::RecordReader<FileEntry, FileEntryReader> {
 public:
  FileEntryReader();
  Status end() override;

 private:
  static Fields fields();
  json::StringReader text_;
  json::U64Reader size_;
  ChunkListReader chunks_;
};

class PlatformBuildReader final : public json::RecordReader<PlatformBuild, PlatformBuildReader> {
 public:
  PlatformBuildReader();

 private:
  static Fields fields();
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

// {"method", "min_size", "avg_size", "max_size"} in that order.
void write_chunk_params(json::Writer& w, const ChunkParams& params);

// A build as latest.json and the installed-files index write it: exe, args,
// files (path, size, sha256).
void write_platform_build(json::Writer& w, const PlatformBuild& build);

}  // namespace ludorin

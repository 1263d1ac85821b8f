/*
 * Turns the JSON text of a release into a Release, and writes chunk sizes and platform builds back
 * as JSON under the same field names. Each reader is pointed at its target with into() before it
 * sees a value, then hands nested values on to readers it owns, so the result is filled in place
 * while the text is read. A record's end() holds the checks that need several of its fields
 * together, and the names are checked last, over the finished release.
 */
#include "server/release.h"

#include <fmt/format.h>

#include <bit>

#include "core/hex.h"
#include "server/release_paths.h"

namespace ludorin {

namespace {

// Platform key to build; a key given twice would leave it to the reader
// which build counts.
class PlatformsReader final : public json::Sink, public json::ObjectSink {
 public:
  // Must come before the first member(), which writes through target_ without testing it for null.
  PlatformsReader& into(std::map<std::string, PlatformBuild>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a map"; }
  json::ObjectSink* object() override { return this; }
  // The entry is created before its build is read, and the build is then filled in place. A second
  // "linux" finds the first one there, so it fails instead of overwriting or merging.
  Result<json::Sink*> member(std::string_view key) override {
    auto [it, added] = target_->try_emplace(std::string(key));
    if (!added) return fail(json::duplicate_field(key));
    return &build_.into(it->second);
  }

 private:
  std::map<std::string, PlatformBuild>* target_ = nullptr;
  // One reader serves the platforms in turn: member() points it at the next entry each time.
  PlatformBuildReader build_;
};

// Where the chunk after the last one allowed would go: refuses whatever
// stands there.
class TooManyChunks final : public json::Sink, public json::ObjectSink {
 public:
  static std::string message() { return fmt::format("more than {} chunks in one file", kMaxChunksPerFile); }
  std::string_view expected() const override { return "no further chunk"; }
  Status scalar(const json::Scalar&) override { return fail(message()); }
  json::ObjectSink* object() override { return this; }
  Result<json::Sink*> member(std::string_view) override { return fail(message()); }
  // An empty object has no member to refuse, so its end has to fail as well.
  Status end() override { return fail(message()); }
};

// Text fields share one reader, which works because they are read one after another, each binding
// it to its own target.
class ReleaseReader final : public json::RecordReader<Release, ReleaseReader> {
 public:
  ReleaseReader() : RecordReader("struct Release", fields()) {}

 private:
  static Fields fields() {
    using S = ReleaseReader;
    static constexpr Field kFields[] = {
        {"id", true, bind<&S::text_, &Release::id>},
        {"name", true, bind<&S::text_, &Release::name>},
        {"version", true, bind<&S::text_, &Release::version>},
        {"kind", false, bind<&S::kind_, &Release::kind>},
        {"notes", false, bind<&S::text_, &Release::notes>},
        {"description", false, bind<&S::text_, &Release::description>},
        {"published_at", false, bind<&S::published_at_, &Release::published_at>},
        {"platforms", true, bind<&S::platforms_, &Release::platforms>},
        {"chunking", false, bind<&S::chunking_, &Release::chunking>},
    };
    return kFields;
  }
  json::StringReader text_;
  EntryKindReader kind_;
  json::U64Reader published_at_;
  PlatformsReader platforms_;
  ChunkingReader chunking_;
};

}  // namespace

ChunkParamsReader::ChunkParamsReader() : RecordReader("struct ChunkParams", fields()) {}

ChunkParamsReader::Fields ChunkParamsReader::fields() {
  using S = ChunkParamsReader;
  static constexpr Field kFields[] = {
      {"method", true, bind<&S::text_, &ChunkParams::method>},
      {"min_size", true, bind<&S::size_, &ChunkParams::min_size>},
      {"avg_size", true, bind<&S::size_, &ChunkParams::avg_size>},
      {"max_size", true, bind<&S::size_, &ChunkParams::max_size>},
  };
  return kFields;
}

// Sizes a reader can cut by without unbounded memory.
Status ChunkParamsReader::end() {
  // The base's own verdict on the record comes first, so the sizes are compared only in a record
  // it accepts.
  if (auto keys = RecordReader::end(); !keys) return keys;
  const ChunkParams& p = target();
  constexpr std::uint64_t kLargest = std::uint64_t{64} << 20;
  // Equal sizes are fine. 16384/65536/262144 passes, while 16384/60000/262144 fails because 60000
  // is not a power of two. The largest maximum is 67108864 bytes.
  if (p.min_size == 0 || p.min_size > p.avg_size || p.avg_size > p.max_size || p.max_size > kLargest ||
      !std::has_single_bit(p.avg_size))
    return fail(fmt::format("invalid chunk sizes {}/{}/{}, expected 0 < min <= avg <= max <= {}, avg a power of two",
                            p.min_size, p.avg_size, p.max_size, kLargest));
  return {};
}

// The target gets its value only when an object begins, so a release without "chunking" leaves it
// untouched.
json::ObjectSink* ChunkingReader::object() { return params_.into(target_->emplace()).object(); }

ChunkReader::ChunkReader() : RecordReader("struct Chunk", fields()) {}

ChunkReader::Fields ChunkReader::fields() {
  static constexpr Field kFields[] = {
      {"sha256", true, bind<&ChunkReader::text_, &Chunk::sha256>},
      {"size", true, bind<&ChunkReader::size_, &Chunk::size>},
  };
  return kFields;
}

Status ChunkReader::end() {
  if (auto keys = RecordReader::end(); !keys) return keys;
  // The digest names an object on the server: it must be usable as one.
  if (!is_sha256_text(target().sha256))
    return fail(fmt::format("invalid chunk digest \"{}\", expected 64 hexadecimal digits", json::excerpt(target().sha256)));
  // A chunk of size 0 would slip through the file's sum check, as it adds nothing there.
  if (target().size == 0) return fail(std::string("empty chunk"));
  return {};
}

json::Sink* ChunkListReader::item() {
  // Holds no fields of its own, so one instance can serve every list.
  static TooManyChunks refuse;
  // Tested before the list grows: it never exceeds kMaxChunksPerFile, however many items the text
  // holds.
  if (target_->size() >= kMaxChunksPerFile) return &refuse;
  return &chunk_.into(target_->emplace_back());
}

FileEntryReader::FileEntryReader() : RecordReader("struct FileEntry", fields()) {}

FileEntryReader::Fields FileEntryReader::fields() {
  using S = FileEntryReader;
  static constexpr Field kFields[] = {
      {"path", true, bind<&S::text_, &FileEntry::path>},
      {"size", true, bind<&S::size_, &FileEntry::size>},
      {"sha256", true, bind<&S::text_, &FileEntry::sha256>},
      {"chunks", false, bind<&S::chunks_, &FileEntry::chunks>},
  };
  return kFields;
}

// A chunk list that does not add up would assemble another file than the
// one the digest names; it is refused before anything is fetched.
Status FileEntryReader::end() {
  if (auto keys = RecordReader::end(); !keys) return keys;
  const FileEntry& file = target();
  // Without chunks there is nothing to add up, whatever the size.
  if (file.chunks.empty()) return {};
  std::uint64_t sum = 0;
  // The addition reports overflow instead of wrapping. Otherwise sizes of 2^64-1 and 11 would come
  // out as 10 and match a file of 10 bytes.
  for (const Chunk& chunk : file.chunks)
    if (__builtin_add_overflow(sum, chunk.size, &sum))
      return fail(fmt::format("chunk sizes add up to more than the file size {}", file.size));
  // Chunks of 4, 4 and 2 bytes fit a file of 10. A file of size 0 cannot list chunks, since each
  // has at least one byte.
  if (sum != file.size) return fail(fmt::format("chunk sizes add up to {}, not to the file size {}", sum, file.size));
  return {};
}

PlatformBuildReader::PlatformBuildReader() : RecordReader("struct PlatformBuild", fields()) {}

PlatformBuildReader::Fields PlatformBuildReader::fields() {
  using S = PlatformBuildReader;
  static constexpr Field kFields[] = {
      {"exe", true, bind<&S::exe_, &PlatformBuild::exe>},
      {"args", false, bind<&S::args_, &PlatformBuild::args>},
      {"files", true, bind<&S::files_, &PlatformBuild::files>},
  };
  return kFields;
}

Status EntryKindReader::scalar(const json::Scalar& value) {
  // Values other than strings go to the base class; an unknown word fails below and leaves the
  // target as it was.
  if (value.kind != json::Scalar::Kind::String) return Sink::scalar(value);
  auto kind = parse_entry_kind(value.text);
  if (!kind)
    return fail(fmt::format("unknown variant `{}`, expected `game` or `program`", json::excerpt(value.text)));
  *target_ = *kind;
  return {};
}

Result<Release> parse_release(std::string_view text) {
  Release release;
  ReleaseReader reader;
  // The reader keeps pointers into `release`, which therefore has to outlive the reading. On
  // failure the partly filled release is dropped and only the error is returned.
  if (auto read = json::read(text, reader.into(release)); !read) return fail(read.error());
  if (auto names = check_release_names(release, platform::kThisOs); !names) return fail(names.error());
  return release;
}

void write_chunk_params(json::Writer& w, const ChunkParams& params) {
  w.begin_object();
  w.field("method", params.method).field("min_size", params.min_size).field("avg_size", params.avg_size);
  w.field("max_size", params.max_size);
  w.end_object();
}

// Writes what it is given: digests, sizes and sums are checked only on reading.
void write_platform_build(json::Writer& w, const PlatformBuild& build) {
  w.begin_object();
  w.field("exe", build.exe).field("args", build.args);
  w.key("files").begin_array();
  for (const FileEntry& file : build.files) {
    w.begin_object();
    w.field("path", file.path).field("size", file.size).field("sha256", file.sha256);
    // A file without chunks gets no "chunks" key at all, rather than an empty list.
    if (!file.chunks.empty()) {
      w.key("chunks").begin_array();
      for (const Chunk& chunk : file.chunks)
        w.begin_object().field("sha256", chunk.sha256).field("size", chunk.size).end_object();
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

}  // namespace ludorin

#include "server/release.h"

#include <fmt/format.h>

#include "server/release_paths.h"

namespace ludorin {

namespace {

// Platform key to build; a key given twice would leave it to the reader
// which build counts.
class PlatformsReader final : public json::Sink, public json::ObjectSink {
 public:
  PlatformsReader& into(std::map<std::string, PlatformBuild>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a map"; }
  json::ObjectSink* object() override { return this; }
  Result<json::Sink*> member(std::string_view key) override {
    auto [it, added] = target_->try_emplace(std::string(key));
    if (!added) return fail(json::duplicate_field(key));
    return &build_.into(it->second);
  }

 private:
  std::map<std::string, PlatformBuild>* target_ = nullptr;
  PlatformBuildReader build_;
};

class ReleaseReader final : public json::RecordReader<Release> {
 public:
  ReleaseReader()
      : RecordReader("struct Release", {{"id", true},
                                        {"name", true},
                                        {"version", true},
                                        {"kind", false},
                                        {"notes", false},
                                        {"description", false},
                                        {"published_at", false},
                                        {"platforms", true}}) {}

 private:
  json::Sink& field(std::size_t index, Release& r) override {
    switch (index) {
      case 0: return text_.into(r.id);
      case 1: return text_.into(r.name);
      case 2: return text_.into(r.version);
      case 3: return kind_.into(r.kind);
      case 4: return text_.into(r.notes);
      case 5: return text_.into(r.description);
      case 6: return published_at_.into(r.published_at);
      default: return platforms_.into(r.platforms);
    }
  }
  json::StringReader text_;
  EntryKindReader kind_;
  json::U64Reader published_at_;
  PlatformsReader platforms_;
};

}  // namespace

FileEntryReader::FileEntryReader()
    : RecordReader("struct FileEntry", {{"path", true}, {"size", true}, {"sha256", true}}) {}

json::Sink& FileEntryReader::field(std::size_t index, FileEntry& file) {
  switch (index) {
    case 0: return text_.into(file.path);
    case 1: return size_.into(file.size);
    default: return text_.into(file.sha256);
  }
}

PlatformBuildReader::PlatformBuildReader()
    : RecordReader("struct PlatformBuild", {{"exe", true}, {"args", false}, {"files", true}}) {}

json::Sink& PlatformBuildReader::field(std::size_t index, PlatformBuild& build) {
  switch (index) {
    case 0: return exe_.into(build.exe);
    case 1: return args_.into(build.args);
    default: return files_.into(build.files);
  }
}

Status EntryKindReader::scalar(const json::Scalar& value) {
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
  if (auto read = json::read(text, reader.into(release)); !read) return fail(read.error());
  if (auto names = check_release_names(release, platform::kThisOs); !names) return fail(names.error());
  return release;
}

void write_platform_build(json::Writer& w, const PlatformBuild& build) {
  w.begin_object();
  w.field("exe", build.exe).field("args", build.args);
  w.key("files").begin_array();
  for (const FileEntry& file : build.files) {
    w.begin_object();
    w.field("path", file.path).field("size", file.size).field("sha256", file.sha256);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

}  // namespace ludorin

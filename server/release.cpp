#include "server/release.h"

#include <fmt/format.h>

#include <optional>

namespace ludorin {

using json::Document;
using json::Member;
using json::Node;
using json::ObjectReader;

namespace {

Result<FileEntry> read_file_entry(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "struct FileEntry");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> path, sha256;
  std::optional<std::uint64_t> size;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "path") s = obj.take(m, path, json::read_string);
    else if (m.key == "size") s = obj.take(m, size, json::read_u64);
    else if (m.key == "sha256") s = obj.take(m, sha256, json::read_string);
    if (!s) return fail(s.error());
  }
  for (auto s : {obj.require(path, "path"), obj.require(size, "size"), obj.require(sha256, "sha256")})
    if (!s) return fail(s.error());
  return FileEntry{std::move(*path), *size, std::move(*sha256)};
}

Result<std::vector<FileEntry>> read_files(const Document& doc, const Node& node) {
  return json::read_array(doc, node, read_file_entry);
}

Result<std::map<std::string, PlatformBuild>> read_platforms(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "a map");
  if (!obj.ok()) return fail(obj.error());
  std::map<std::string, PlatformBuild> platforms;
  for (const Member& m : obj.members()) {
    // A key given twice would leave it to the reader which build counts.
    if (platforms.contains(m.key)) return fail(obj.duplicate(m));
    auto build = read_platform_build(doc, m.value);
    if (!build) return fail(build.error());
    platforms.emplace(m.key, std::move(*build));
  }
  return platforms;
}

}  // namespace

Result<EntryKind> read_entry_kind(const Document& doc, const Node& node) {
  auto text = json::read_string(doc, node);
  if (!text) return fail(text.error());
  if (auto kind = parse_entry_kind(*text)) return *kind;
  return fail(doc.error_at(node.end, fmt::format("unknown variant `{}`, expected `game` or `program`", *text)));
}

Result<PlatformBuild> read_platform_build(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "struct PlatformBuild");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> exe;
  std::optional<std::vector<std::string>> args;
  std::optional<std::vector<FileEntry>> files;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "exe") s = obj.take(m, exe, json::read_string);
    else if (m.key == "args") s = obj.take(m, args, json::read_string_array);
    else if (m.key == "files") s = obj.take(m, files, read_files);
    if (!s) return fail(s.error());
  }
  if (auto s = obj.require(exe, "exe"); !s) return fail(s.error());
  if (auto s = obj.require(files, "files"); !s) return fail(s.error());
  return PlatformBuild{std::move(*exe), args.value_or(std::vector<std::string>{}), std::move(*files)};
}

Result<Release> parse_release(std::string_view text) {
  auto doc = Document::parse(text);
  if (!doc) return fail(doc.error());
  ObjectReader obj(*doc, doc->root(), "struct Release");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> id, name, version, notes, description;
  std::optional<EntryKind> kind;
  std::optional<std::uint64_t> published_at;
  std::optional<std::map<std::string, PlatformBuild>> platforms;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "id") s = obj.take(m, id, json::read_string);
    else if (m.key == "name") s = obj.take(m, name, json::read_string);
    else if (m.key == "version") s = obj.take(m, version, json::read_string);
    else if (m.key == "kind") s = obj.take(m, kind, read_entry_kind);
    else if (m.key == "notes") s = obj.take(m, notes, json::read_string);
    else if (m.key == "description") s = obj.take(m, description, json::read_string);
    else if (m.key == "published_at") s = obj.take(m, published_at, json::read_u64);
    else if (m.key == "platforms") s = obj.take(m, platforms, read_platforms);
    if (!s) return fail(s.error());
  }
  for (auto s : {obj.require(id, "id"), obj.require(name, "name"), obj.require(version, "version"),
                 obj.require(platforms, "platforms")})
    if (!s) return fail(s.error());
  Release release;
  release.id = std::move(*id);
  release.name = std::move(*name);
  release.version = std::move(*version);
  release.kind = kind.value_or(EntryKind::Game);
  release.notes = notes.value_or("");
  release.description = description.value_or("");
  release.published_at = published_at.value_or(0);
  release.platforms = std::move(*platforms);
  return release;
}

}  // namespace ludorin

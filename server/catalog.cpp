#include "server/catalog.h"

#include <optional>

#include "core/json_reader.h"
#include "server/release.h"

namespace ludorin {

using json::Document;
using json::Member;
using json::Node;
using json::ObjectReader;

namespace {

Result<CatalogEntry> read_entry(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "struct CatalogEntry");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> id, name, version, description;
  std::optional<EntryKind> kind;
  std::optional<std::vector<std::string>> platforms;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "id") s = obj.take(m, id, json::read_string);
    else if (m.key == "name") s = obj.take(m, name, json::read_string);
    else if (m.key == "version") s = obj.take(m, version, json::read_string);
    else if (m.key == "kind") s = obj.take(m, kind, read_entry_kind);
    else if (m.key == "description") s = obj.take(m, description, json::read_string);
    else if (m.key == "platforms") s = obj.take(m, platforms, json::read_string_array);
    if (!s) return fail(s.error());
  }
  for (auto s : {obj.require(id, "id"), obj.require(name, "name"), obj.require(version, "version")})
    if (!s) return fail(s.error());
  return CatalogEntry{std::move(*id),           std::move(*name),
                      std::move(*version),      kind.value_or(EntryKind::Game),
                      description.value_or(""), platforms.value_or(std::vector<std::string>{})};
}

Result<std::vector<CatalogEntry>> read_entries(const Document& doc, const Node& node) {
  return json::read_array(doc, node, read_entry);
}

}  // namespace

Result<Catalog> parse_catalog(std::string_view text) {
  auto doc = Document::parse(text);
  if (!doc) return fail(doc.error());
  ObjectReader obj(*doc, doc->root(), "struct Catalog");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::vector<CatalogEntry>> games;
  for (const Member& m : obj.members()) {
    if (m.key != "games") continue;
    if (auto s = obj.take(m, games, read_entries); !s) return fail(s.error());
  }
  if (auto s = obj.require(games, "games"); !s) return fail(s.error());
  return Catalog{std::move(*games)};
}

}  // namespace ludorin

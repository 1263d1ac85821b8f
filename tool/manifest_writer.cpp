/*
 * Turns a release or a catalog held in memory into JSON text that ends in a line break. Nothing is
 * written to disk here: publish signs the very string it gets back for the manifest, so any change
 * to the layout changes the signed bytes.
 */
#include "tool/manifest_writer.h"

#include "core/json_writer.h"

namespace ludorin::tool {

std::string render_release(const Release& r) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  w.field("id", r.id).field("name", r.name).field("version", r.version);
  w.field("kind", entry_kind_name(r.kind)).field("notes", r.notes).field("description", r.description);
  w.field("published_at", r.published_at);
  // Set by publish once a stored file has chunks; otherwise the key is left out.
  if (r.chunking) {
    w.key("chunking");
    write_chunk_params(w, *r.chunking);
  }
  w.key("platforms").begin_object();
  for (const auto& [key, build] : r.platforms) {
    w.key(key);
    write_platform_build(w, build);
  }
  w.end_object();
  w.end_object();
  return w.text() + "\n";
}

std::string render_catalog(const Catalog& catalog, const CatalogExtras& extras) {
  // Keys this tool does not know are written back after the known ones.
  auto raw_members = [](json::Writer& w, const std::vector<RawMember>& members) {
    // The value is already JSON text, so it goes in raw; as a string field it would be quoted.
    for (const RawMember& m : members) w.key(m.key).raw(m.value);
  };
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  w.key("games").begin_array();
  for (std::size_t i = 0; i < catalog.games.size(); ++i) {
    const CatalogEntry& e = catalog.games[i];
    w.begin_object();
    w.field("id", e.id).field("name", e.name).field("version", e.version);
    w.field("kind", entry_kind_name(e.kind)).field("description", e.description);
    w.field("platforms", e.platforms);
    // Paired by position, so both lists must keep the same order. With 3 games and 2 lists, the
    // game at index 2 gets no extras.
    if (i < extras.entries.size()) raw_members(w, extras.entries[i]);
    w.end_object();
  }
  w.end_array();
  raw_members(w, extras.top);
  w.end_object();
  return w.text() + "\n";
}

}  // namespace ludorin::tool

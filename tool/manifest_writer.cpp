#include "tool/manifest_writer.h"

#include "core/json_writer.h"

namespace ludorin::tool {

std::string render_release(const Release& r) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  w.field("id", r.id).field("name", r.name).field("version", r.version);
  w.field("kind", entry_kind_name(r.kind)).field("notes", r.notes).field("description", r.description);
  w.field("published_at", r.published_at);
  w.key("platforms").begin_object();
  for (const auto& [key, build] : r.platforms) {
    w.key(key);
    write_platform_build(w, build);
  }
  w.end_object();
  w.end_object();
  return w.text() + "\n";
}

std::string render_catalog(const Catalog& catalog) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  w.key("games").begin_array();
  for (const CatalogEntry& e : catalog.games) {
    w.begin_object();
    w.field("id", e.id).field("name", e.name).field("version", e.version);
    w.field("kind", entry_kind_name(e.kind)).field("description", e.description);
    w.field("platforms", e.platforms);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.text() + "\n";
}

}  // namespace ludorin::tool

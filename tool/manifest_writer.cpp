#include "tool/manifest_writer.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace ludorin::tool {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void string(Writer& w, std::string_view s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

void field(Writer& w, const char* key, std::string_view value) {
  w.Key(key);
  string(w, value);
}

void strings(Writer& w, const char* key, const std::vector<std::string>& values) {
  w.Key(key);
  w.StartArray();
  for (const auto& v : values) string(w, v);
  w.EndArray();
}

void raw_members(Writer& w, const std::vector<RawMember>& members) {
  for (const RawMember& m : members) {
    w.Key(m.key.data(), static_cast<rapidjson::SizeType>(m.key.size()));
    w.RawValue(m.value.data(), m.value.size(), rapidjson::kObjectType);
  }
}

std::string finish(const rapidjson::StringBuffer& out) { return std::string(out.GetString(), out.GetSize()) + "\n"; }

}  // namespace

std::string render_release(const Release& r) {
  rapidjson::StringBuffer out;
  Writer w(out);
  w.SetIndent(' ', 2);
  w.StartObject();
  field(w, "id", r.id);
  field(w, "name", r.name);
  field(w, "version", r.version);
  field(w, "kind", entry_kind_name(r.kind));
  field(w, "notes", r.notes);
  field(w, "description", r.description);
  w.Key("published_at");
  w.Uint64(r.published_at);
  w.Key("platforms");
  w.StartObject();
  for (const auto& [key, build] : r.platforms) {
    w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    w.StartObject();
    field(w, "exe", build.exe);
    strings(w, "args", build.args);
    w.Key("files");
    w.StartArray();
    for (const FileEntry& f : build.files) {
      w.StartObject();
      field(w, "path", f.path);
      w.Key("size");
      w.Uint64(f.size);
      field(w, "sha256", f.sha256);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  return finish(out);
}

std::string render_catalog(const Catalog& catalog, const CatalogExtras& extras) {
  rapidjson::StringBuffer out;
  Writer w(out);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("games");
  w.StartArray();
  for (std::size_t i = 0; i < catalog.games.size(); ++i) {
    const CatalogEntry& e = catalog.games[i];
    w.StartObject();
    field(w, "id", e.id);
    field(w, "name", e.name);
    field(w, "version", e.version);
    field(w, "kind", entry_kind_name(e.kind));
    field(w, "description", e.description);
    strings(w, "platforms", e.platforms);
    if (i < extras.entries.size()) raw_members(w, extras.entries[i]);
    w.EndObject();
  }
  w.EndArray();
  raw_members(w, extras.top);
  w.EndObject();
  return finish(out);
}

}  // namespace ludorin::tool

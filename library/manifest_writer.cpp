/*
 * Puts the TOML text together line by line, which fixes the order of the keys, and uses toml++
 * only to quote strings. Order matters: in TOML a key belongs to the last table header above it,
 * so render_manifest writes the top-level keys before any table. TomlWriter gathers the text until
 * take hands it over.
 */
#include "library/manifest_writer.h"

#include <toml++/toml.h>

#include <sstream>

#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// Always a basic string with escapes: toml++'s literal and multi-line forms
// lose a leading line break on the way back.
std::string quote(std::string_view text) {
  std::ostringstream out;
  out << toml::toml_formatter{toml::value<std::string>(std::string(text)), toml::format_flags::none};
  return out.str();
}

// TOML allows these characters in a key without quotes. Others need them: a bare my.key would mean
// the key "key" inside a table "my". An empty key has to be quoted as well.
bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::string key_text(std::string_view key) { return is_bare_key(key) ? std::string(key) : quote(key); }

class TomlWriter {
 public:
  void value(std::string_view key, std::string_view text) { line(key, quote(text)); }
  void list(std::string_view key, const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + quote(items[i]);
    line(key, out + "]");
  }
  // The name goes in unquoted, so its dots nest: launch.linux is the table linux inside launch.
  // The blank line is left out at the start of the text.
  void table(std::string_view name) {
    if (!text_.empty()) text_ += "\n";
    text_ += "[" + std::string(name) + "]\n";
  }
  // Moves the text out, so call it last.
  std::string take() { return std::move(text_); }

 private:
  void line(std::string_view key, const std::string& value) { text_ += key_text(key) + " = " + value + "\n"; }
  std::string text_;
};

void write_target(TomlWriter& w, std::string_view name, const LaunchTarget& target) {
  const std::string table = "launch." + std::string(name);
  w.table(table);
  w.value("exe", platform::utf8_text(target.exe));
  w.list("args", target.args);
  if (target.workdir) w.value("workdir", platform::utf8_text(*target.workdir));
  // The env table comes last because its header ends the target's own keys. With no variables the
  // header is left out, which reads back as an empty map.
  if (target.env.empty()) return;
  w.table(table + ".env");
  for (const auto& [key, value] : target.env) w.value(key, value);
}

}  // namespace

std::string render_manifest(const ProjectManifest& m) {
  TomlWriter w;
  w.value("id", m.id);
  w.value("name", m.name);
  w.value("version", m.version);
  w.value("kind", entry_kind_name(m.kind));
  w.value("description", m.description);
  if (m.launch.windows) write_target(w, "windows", *m.launch.windows);
  if (m.launch.linux) write_target(w, "linux", *m.launch.linux);
  if (m.update) {
    w.table("update");
    w.value("server", m.update->server);
  }
  return w.take();
}

}  // namespace ludorin

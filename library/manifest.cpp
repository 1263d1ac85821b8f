/*
 * Turns TOML text into a ProjectManifest and stops at the first value it cannot accept.
 * load_manifest reads the file and puts its path around any error; parse_manifest walks the
 * top-level keys and hands tables to the readers above it. Those build dotted key names on the way
 * down, so an error raised deep inside can be passed up unchanged. Keys the code does not know are
 * skipped, not refused. A name is required, as is an exe in each target that is read and a server
 * in an update table; other absent keys leave the defaults in place.
 */
#include "library/manifest.h"

#include <toml++/toml.h>

#include "core/read_file.h"
#include "core/text.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// Readers of one TOML value each; they fail with the offending key and
// where it stands, so that ludorin-tool list --problems can explain a
// rejected file.
std::string position(const toml::source_region& source) {
  // A node the parser made up rather than read has no place in the file.
  if (source.begin.line == 0) return "";
  return " (Zeile " + std::to_string(source.begin.line) + ", Spalte " + std::to_string(source.begin.column) + ")";
}

// Gives, for example, "Schlüssel 'launch.linux.args' muss eine Liste von Texten sein (Zeile 7,
// Spalte 8)".
tl::unexpected<Error> wrong_type(const toml::node& node, std::string_view key, std::string_view expected) {
  return fail("Schlüssel '" + std::string(key) + "' muss " + std::string(expected) + " sein" +
              position(node.source()));
}

// An absent key has no position of its own, so the one shown is that of the table it is missing
// from.
tl::unexpected<Error> missing(std::string_view key, const toml::node& parent) {
  return fail("Schlüssel '" + std::string(key) + "' fehlt" + position(parent.source()));
}

Result<std::string> read_string(const toml::node& node, std::string_view key) {
  // as_string yields null for any other type and converts nothing: version = "1" is accepted,
  // version = 1 is refused.
  const auto* v = node.as_string();
  if (v == nullptr) return wrong_type(node, key, "ein Text");
  return v->get();
}

Result<std::vector<std::string>> read_string_list(const toml::node& node, std::string_view key) {
  const auto* arr = node.as_array();
  if (arr == nullptr) return wrong_type(node, key, "eine Liste von Texten");
  std::vector<std::string> out;
  for (const toml::node& item : *arr) {
    const auto* s = item.as_string();
    // Passes the item, not the list, so the position points at the element that is wrong while the
    // key still names the whole list.
    if (s == nullptr) return wrong_type(item, key, "eine Liste von Texten");
    out.push_back(s->get());
  }
  return out;
}

Result<std::map<std::string, std::string>> read_string_map(const toml::node& node, std::string_view key) {
  const auto* table = node.as_table();
  if (table == nullptr) return wrong_type(node, key, "eine Tabelle");
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : *table) {
    const auto* s = value.as_string();
    // The variable's name joins the key, so DEBUG = 1 is reported as launch.linux.env.DEBUG.
    // Numbers have to be written as texts here too.
    if (s == nullptr) return wrong_type(value, std::string(key) + "." + std::string(name.str()), "ein Text");
    out.emplace(std::string(name.str()), s->get());
  }
  return out;
}

Result<LaunchTarget> read_target(const toml::node& node, std::string_view key) {
  const auto* table = node.as_table();
  if (table == nullptr) return wrong_type(node, key, "eine Tabelle");
  LaunchTarget target;
  bool has_exe = false;
  for (const auto& [name, value] : *table) {
    const std::string_view k = name.str();
    const std::string full = std::string(key) + "." + std::string(k);
    if (k == "exe") {
      auto s = read_string(value, full);
      if (!s) return fail(s.error());
      target.exe = platform::path_from_utf8(*s);
      has_exe = true;
    } else if (k == "args") {
      auto list = read_string_list(value, full);
      if (!list) return fail(list.error());
      target.args = std::move(*list);
    } else if (k == "env") {
      auto map = read_string_map(value, full);
      if (!map) return fail(map.error());
      target.env = std::move(*map);
    } else if (k == "workdir") {
      auto s = read_string(value, full);
      if (!s) return fail(s.error());
      target.workdir = platform::path_from_utf8(*s);
    }
  }
  // Can only be tested after the loop, because the keys of a table may come in any order.
  if (!has_exe) return missing(std::string(key) + ".exe", node);
  return target;
}

Result<Launch> read_launch(const toml::node& node) {
  const auto* table = node.as_table();
  if (table == nullptr) return wrong_type(node, "launch", "eine Tabelle");
  Launch launch;
  for (const auto& [name, value] : *table) {
    const std::string_view k = name.str();
    // Other tables are passed over before they are read, so a mistake inside launch.macos, say,
    // does not reject the file.
    if (k != "windows" && k != "linux") continue;
    auto target = read_target(value, "launch." + std::string(k));
    if (!target) return fail(target.error());
    (k == "windows" ? launch.windows : launch.linux) = std::move(*target);
  }
  return launch;
}

Result<UpdateSource> read_update(const toml::node& node) {
  const auto* table = node.as_table();
  if (table == nullptr) return wrong_type(node, "update", "eine Tabelle");
  const toml::node* server = table->get("server");
  if (server == nullptr) return missing("update.server", node);
  auto s = read_string(*server, "update.server");
  if (!s) return fail(s.error());
  return UpdateSource{std::move(*s)};
}

}  // namespace

Result<ProjectManifest> parse_manifest(std::string_view text, const std::string& source) {
  // Tested ahead of the parser, so broken bytes give this message and not a syntax error.
  if (!is_valid_utf8(text)) return fail("die Datei ist kein gültiges UTF-8");
  toml::table doc;
  try {
    doc = toml::parse(text, std::string_view{source});
  } catch (const toml::parse_error& e) {
    return fail(std::string(e.description()) + position(e.source()));
  }

  ProjectManifest m;
  // Kept aside until the loop is over: a missing id is made from the name, which may be visited
  // later.
  std::optional<std::string> id;
  bool has_name = false;
  for (const auto& [name, value] : doc) {
    const std::string_view k = name.str();
    if (k == "id" || k == "name" || k == "version" || k == "description" || k == "kind") {
      auto s = read_string(value, k);
      if (!s) return fail(s.error());
      if (k == "id") id = std::move(*s);
      else if (k == "name") m.name = std::move(*s), has_name = true;
      else if (k == "version") m.version = std::move(*s);
      else if (k == "description") m.description = std::move(*s);
      else {
        const auto kind = parse_entry_kind(*s);
        // An unknown word is a text and so passes read_string; reporting it as a wrong type lets
        // the message list the two allowed words. Without the key, kind stays Game.
        if (!kind) return wrong_type(value, k, "\"game\" oder \"program\"");
        m.kind = *kind;
      }
    } else if (k == "launch") {
      auto launch = read_launch(value);
      if (!launch) return fail(launch.error());
      m.launch = std::move(*launch);
    } else if (k == "update") {
      auto update = read_update(value);
      if (!update) return fail(update.error());
      m.update = std::move(*update);
    }
  }
  if (!has_name) return fail(std::string("Schlüssel 'name' fehlt"));
  // An id of only Unicode white space (or none) is derived from the name.
  m.id = (!id || trim_unicode_space(*id).empty()) ? slugify(m.name) : std::move(*id);
  return m;
}

Result<ProjectManifest> load_manifest(const fs::path& path) {
  auto text = read_file(path);
  const std::string shown = platform::utf8_text(path);
  if (!text) return fail(shown + " could not be read", text.error());
  auto manifest = parse_manifest(*text, shown);
  // The path becomes the outer message and the parser's error its cause, so the key and position
  // stay available.
  if (!manifest) return fail(shown, manifest.error());
  return manifest;
}

// "Große Fahrt 2!" becomes "gro-e-fahrt-2": the two bytes of "ß" share one "-", and the one from
// "!" is trimmed at the end. A "-" is added only after other output, so none leads. A name without
// ASCII letters or digits gives an empty text.
std::string slugify(std::string_view text) {
  std::string out;
  // Every byte of a multi-byte UTF-8 sequence is ≥ 0x80, so working on bytes
  // gives the same result as working on code points: one "-" per run.
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace ludorin

/*
 * Translates the settings between the text of config.toml and a Config, and loads and saves that
 * file. Both directions share one table of keys: parsing looks up each key it finds and calls its
 * `read`, rendering walks the table in order and calls each `write`. Parsing starts from the
 * defaults, so an absent key keeps its default, and an unknown key is ignored. One bad value
 * rejects the whole text; read_config then returns the defaults together with the error and marks
 * the file as disregarded, which save_config takes into account before it overwrites the file.
 */
#include "core/config.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "core/atomic_file.h"
#include "core/disregarded_file.h"
#include "core/paths.h"
#include "core/read_file.h"
#include "core/text.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

std::string_view linux_runner_name(LinuxRunner runner) {
  switch (runner) {
    case LinuxRunner::Auto: return "Auto";
    case LinuxRunner::Umu: return "Umu";
    case LinuxRunner::Wine: return "Wine";
  }
  // Reached only by a value outside the enumerators; the switch has no default case, so compilers
  // can warn when a new runner is not handled.
  return "Auto";
}

// Must accept exactly the names linux_runner_name gives, or a saved file would not load again. The
// match is case-sensitive: "umu" yields nothing, which makes the whole config invalid.
std::optional<LinuxRunner> parse_linux_runner(std::string_view text) {
  if (text == "Auto") return LinuxRunner::Auto;
  if (text == "Umu") return LinuxRunner::Umu;
  if (text == "Wine") return LinuxRunner::Wine;
  return std::nullopt;
}

namespace {

// The publisher's usual places on the original Windows machines; elsewhere
// they do not exist and the defaults stay empty.
constexpr const char* kDefaultLibraryDir = "C:\\C-Projekte";
constexpr const char* kDefaultServerDir = "C:\\C-Projekte\\Ludorin\\Server\\Ablage";

bool path_exists(const fs::path& p) {
  // The error code overload keeps a failed lookup from throwing while the defaults are built.
  std::error_code ec;
  return fs::exists(fs::status(p, ec));
}

// --- reading ---------------------------------------------------------------

// Each reader returns false when the value has the wrong type or range.
bool read(const toml::node& node, std::string& out) {
  const auto* v = node.as_string();
  if (v == nullptr) return false;
  out = v->get();
  return true;
}
bool read(const toml::node& node, fs::path& out) {
  std::string s;
  if (!read(node, s)) return false;
  out = platform::path_from_utf8(s);
  return true;
}
bool read(const toml::node& node, bool& out) {
  const auto* v = node.as_boolean();
  if (v == nullptr) return false;
  out = v->get();
  return true;
}
bool read(const toml::node& node, std::uint64_t& out) {
  const auto* v = node.as_integer();
  // TOML integers are signed; without the check, -1 would be cast to 18446744073709551615.
  if (v == nullptr || v->get() < 0) return false;
  out = static_cast<std::uint64_t>(v->get());
  return true;
}
bool read(const toml::node& node, LinuxRunner& out) {
  std::string s;
  if (!read(node, s)) return false;
  const auto runner = parse_linux_runner(s);
  if (!runner) return false;
  out = *runner;
  return true;
}
// Declared ahead because the list reader below calls it for its items, while its definition needs
// the key table further down.
bool read(const toml::node& node, ManualEntry& out);
// The items gather in a list of their own, so one bad item fails the whole array and leaves `out`
// as it was. A valid array replaces the defaults instead of adding to them, and an empty one
// clears them.
template <class T>
bool read(const toml::node& node, std::vector<T>& out) {
  const auto* arr = node.as_array();
  if (arr == nullptr) return false;
  std::vector<T> values;
  for (const toml::node& item : *arr) {
    T value{};
    if (!read(item, value)) return false;
    values.push_back(std::move(value));
  }
  out = std::move(values);
  return true;
}
// --- writing ---------------------------------------------------------------

// A TOML string that reads back to `s`: a literal string where that avoids
// escapes (Windows paths), otherwise a basic string.
std::string quote(std::string_view s) {
  // C:\Spiele has a backslash and no apostrophe, so it becomes the literal 'C:\Spiele'. C:\Bob's
  // cannot be a literal, since the apostrophe would end it, and becomes "C:\\Bob's". Control
  // characters also force the basic form, the only one with escapes.
  const bool needs_escape_in_basic = s.find_first_of("\"\\") != std::string_view::npos;
  bool literal_ok = needs_escape_in_basic && s.find('\'') == std::string_view::npos;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) literal_ok = false;
  if (literal_ok) return "'" + std::string(s) + "'";
  std::string out = "\"";
  // Taken as unsigned because the bytes of a multi-byte UTF-8 character could be negative as plain
  // char and would then pass for control characters below 0x20.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Gathers the file's text key by key. A value that cannot be written leaves out its key and sets
// `error`, while the keys after it are still rendered, so `text` counts only if `error` is empty
// at the end.
class Renderer {
 public:
  std::string text;
  std::optional<Error> error;

  void string(std::string_view key, std::string_view value) {
    if (!is_valid_utf8(value)) return fail_with("an error occurred when writing a value");
    line(key, quote(value));
  }
  void path(std::string_view key, const fs::path& value) {
    if (auto quoted = quoted_path(value)) line(key, *quoted);
  }
  // TOML integers are signed 64-bit; a larger value would make the whole
  // file unreadable, so it is refused like any value that cannot be written.
  void number(std::string_view key, std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return fail_with("an error occurred when writing a value");
    line(key, std::to_string(value));
  }
  void boolean(std::string_view key, bool value) { line(key, value ? "true" : "false"); }

  // Each kind of value as its key's line (or lines).
  void value(std::string_view key, const std::string& v) { string(key, v); }
  void value(std::string_view key, const fs::path& v) { path(key, v); }
  void value(std::string_view key, std::uint64_t v) { number(key, v); }
  void value(std::string_view key, bool v) { boolean(key, v); }
  void value(std::string_view key, LinuxRunner v) { string(key, linux_runner_name(v)); }
  void value(std::string_view key, const std::vector<std::string>& v) {
    array(key, v, [&](const std::string& s) { return quoted_string(s); });
  }
  void value(std::string_view key, const std::vector<fs::path>& v) {
    array(key, v, [&](const fs::path& p) { return quoted_path(p); });
  }
  // `item` returns an element's text, or nothing after it has recorded an error; one such element
  // drops the whole key.
  template <class T, class Item>
  void array(std::string_view key, const std::vector<T>& values, Item item) {
    std::vector<std::string> parts;
    for (const T& v : values) {
      auto rendered = item(v);
      if (!rendered) return;
      parts.push_back(std::move(*rendered));
    }
    // None or one element stays on the key's line, as in ["a"]; from two on, each gets a line of
    // its own. The comma after the last one is allowed in TOML arrays.
    if (parts.size() < 2) {
      line(key, parts.empty() ? "[]" : "[" + parts.front() + "]");
      return;
    }
    text += std::string(key) + " = [\n";
    for (const auto& p : parts) text += "    " + p + ",\n";
    text += "]\n";
  }
  std::optional<std::string> quoted_string(std::string_view s) {
    if (!is_valid_utf8(s)) {
      fail_with("an error occurred when writing a value");
      return std::nullopt;
    }
    return quote(s);
  }
  std::optional<std::string> quoted_path(const fs::path& p) {
    // A path without an exact UTF-8 form is refused, since an altered text would read back as a
    // different path.
    const auto text = platform::exact_utf8_text(p);
    if (!text) {
      fail_with("path contains invalid UTF-8 characters");
      return std::nullopt;
    }
    return quote(*text);
  }

 private:
  void line(std::string_view key, std::string_view value) {
    text += std::string(key) + " = " + std::string(value) + "\n";
  }
  void fail_with(const char* message) {
    // Keeps the first error; later ones do not replace it.
    if (!error) error = Error(message);
  }
};

// --- keys ------------------------------------------------------------------

// One key of a table in the file, named once for both directions: `read`
// fails on a value of the wrong type or range, `write` appends its line(s).
template <class Record>
struct TomlKey {
  std::string_view name;
  // Enforced by the reader of manual entries. parse_config does not consult it, and the keys of
  // the config table all leave it false.
  bool required;
  bool (*read)(const toml::node& node, Record& record);
  void (*write)(Renderer& r, std::string_view name, const Record& record);
};

// Overload resolution on the member's type picks the reader here and the `Renderer::value` below,
// so a member of a new type needs one of each.
template <auto member, class Record>
bool read_member(const toml::node& node, Record& record) {
  return read(node, record.*member);
}
template <auto member, class Record>
void write_member(Renderer& r, std::string_view name, const Record& record) {
  r.value(name, record.*member);
}
// Finds the record a member pointer belongs to: for &ManualEntry::id it is ManualEntry. This lets
// `plain` take the member alone, without naming the record again.
template <class MemberPointer>
struct RecordOf;
template <class Record, class Field>
struct RecordOf<Field Record::*> {
  using type = Record;
};

// A key that is its member, read and written as the member's kind.
template <auto member, class Record = typename RecordOf<decltype(member)>::type>
constexpr TomlKey<Record> plain(std::string_view name, bool required = false) {
  return {name, required, read_member<member, Record>, write_member<member, Record>};
}

// Also the order in which an entry's keys are written. Without "args" or "is_game" an entry is
// still valid and keeps the initial value of that member.
constexpr TomlKey<ManualEntry> kManualEntryKeys[] = {
    plain<&ManualEntry::id>("id", true),
    plain<&ManualEntry::name>("name", true),
    plain<&ManualEntry::exe>("exe", true),
    plain<&ManualEntry::args>("args"),
    plain<&ManualEntry::is_game>("is_game"),
};

// Unknown keys are skipped. On failure `out` may be partly filled, which does no harm in the list
// reader, because it drops the entry along with the list.
bool read(const toml::node& node, ManualEntry& out) {
  const auto* table = node.as_table();
  if (table == nullptr) return false;
  bool seen[std::size(kManualEntryKeys)] = {};
  for (const auto& [key, value] : *table) {
    for (std::size_t i = 0; i < std::size(kManualEntryKeys); ++i) {
      if (kManualEntryKeys[i].name != key.str()) continue;
      if (!kManualEntryKeys[i].read(value, out)) return false;
      seen[i] = true;
    }
  }
  // Checks presence, not content: an empty name passes, a missing one does not.
  for (std::size_t i = 0; i < std::size(kManualEntryKeys); ++i)
    if (kManualEntryKeys[i].required && !seen[i]) return false;
  return true;
}

// An empty folder would install into the working directory.
bool read_install_dir(const toml::node& node, Config& config) {
  fs::path dir;
  if (!read(node, dir)) return false;
  // An empty value is still accepted as valid; the default already in `config` simply stays.
  if (!dir.empty()) config.install_dir = std::move(dir);
  return true;
}

// The entries themselves are tables at the end of the file; in its place
// stands only the empty list, so that the key is always there.
void write_manual_entries_marker(Renderer& r, std::string_view name, const Config& c) {
  // With entries present the key must not appear here: TOML rejects a [[manual_entries]] table
  // once the same key has been given as an inline array.
  if (c.manual_entries.empty()) r.text += std::string(name) + " = []\n";
}

// Written only when set: the warning is off by default.
void write_stale_release_days(Renderer& r, std::string_view name, const Config& c) {
  if (c.stale_release_days != 0) r.number(name, c.stale_release_days);
}

// The file's keys in the order they are written.
constexpr TomlKey<Config> kConfigKeys[] = {
    plain<&Config::library_dirs>("library_dirs"),
    {"install_dir", false, read_install_dir, write_member<&Config::install_dir, Config>},
    plain<&Config::speed_limit_kib>("speed_limit_kib"),
    plain<&Config::max_parallel_downloads>("max_parallel_downloads"),
    plain<&Config::connections_per_download>("connections_per_download"),
    plain<&Config::check_updates_on_start>("check_updates_on_start"),
    plain<&Config::auto_install_updates>("auto_install_updates"),
    plain<&Config::keep_previous_version>("keep_previous_version"),
    plain<&Config::linux_runner>("linux_runner"),
    plain<&Config::proton_path>("proton_path"),
    plain<&Config::servers>("servers"),
    plain<&Config::trusted_keys>("trusted_keys"),
    {"manual_entries", false, read_member<&Config::manual_entries, Config>, write_manual_entries_marker},
    plain<&Config::scan_depth>("scan_depth"),
    {"stale_release_days", false, read_member<&Config::stale_release_days, Config>, write_stale_release_days},
};

}  // namespace

// Looks at the disk on each call. parse_config starts from this result, so the same text can give
// different folders on two machines when it leaves those keys out.
Config default_config(const fs::path& data_dir) {
  Config config;
  if (path_exists(kDefaultLibraryDir)) config.library_dirs.push_back(kDefaultLibraryDir);
  config.install_dir = default_install_dir(data_dir);
  if (path_exists(kDefaultServerDir)) config.servers.push_back(kDefaultServerDir);
  return config;
}

Result<Config> parse_config(std::string_view text, const fs::path& data_dir) {
  toml::table doc;
  try {
    // The file name only labels the source for the parser; nothing is opened here.
    doc = toml::parse(text, std::string_view{"config.toml"});
  } catch (const toml::parse_error& e) {
    return fail(fmt::format("{} (Zeile {}, Spalte {})", e.description(), e.source().begin.line,
                            e.source().begin.column));
  }
  Config config = default_config(data_dir);
  // Values go straight into `config` as they are found. After a bad one the half-filled result is
  // discarded, so callers get either a complete config or an error.
  for (const auto& [key, value] : doc) {
    const std::string_view k = key.str();
    for (const TomlKey<Config>& known : kConfigKeys)
      if (known.name == k && !known.read(value, config)) return fail(fmt::format("ungültiger Wert bei {}", k));
  }
  return config;
}

Loaded<Config> read_config(const DataDir& dir) {
  auto text = read_file(dir.config_path());
  // A file that cannot be read gives the defaults without an error and without a mark, unlike one
  // that is read but rejected.
  if (!text) return {default_config(dir.root())};
  auto config = parse_config(*text, dir.root());
  if (!config) {
    dir.disregarded_config().mark();
    return {default_config(dir.root()), std::move(config.error())};
  }
  return {std::move(*config)};
}

// Drops the error; a caller that wants to report a rejected file has to use read_config.
Config load_config(const DataDir& dir) { return read_config(dir).value; }

Result<std::string> render_config(const Config& c) {
  Renderer r;
  for (const TomlKey<Config>& key : kConfigKeys) key.write(r, key.name, c);
  // The entries have to come last: in TOML, a plain key after a [[manual_entries]] header belongs
  // to that entry and no longer to the document.
  for (const ManualEntry& e : c.manual_entries) {
    r.text += "\n[[manual_entries]]\n";
    for (const TomlKey<ManualEntry>& key : kManualEntryKeys) key.write(r, key.name, e);
  }
  if (r.error) return fail(*r.error);
  return r.text;
}

Status save_config(const DataDir& dir, const Config& config) {
  // Rendered before anything on disk is touched, so a value that cannot be written leaves the
  // existing file as it is.
  auto text = render_config(config);
  if (!text) return fail(text.error());
  const fs::path path = dir.config_path();
  // Has to come before the write, which replaces the content at `path`. If it fails, nothing is
  // saved and the caller gets that error.
  if (auto kept = dir.disregarded_config().preserve(path); !kept) return kept;
  return write_file_atomic(path, *text);
}

}  // namespace ludorin

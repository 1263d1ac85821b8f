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
  return "Auto";
}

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
bool read(const toml::node& node, ManualEntry& out);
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
bool read(const toml::node& node, ManualEntry& out) {
  const auto* table = node.as_table();
  if (table == nullptr) return false;
  bool has_id = false, has_name = false, has_exe = false;
  for (const auto& [key, value] : *table) {
    const std::string_view k = key.str();
    bool ok = true;
    if (k == "id") ok = has_id = read(value, out.id);
    else if (k == "name") ok = has_name = read(value, out.name);
    else if (k == "exe") ok = has_exe = read(value, out.exe);
    else if (k == "args") ok = read(value, out.args);
    else if (k == "is_game") ok = read(value, out.is_game);
    if (!ok) return false;
  }
  return has_id && has_name && has_exe;
}

// --- writing ---------------------------------------------------------------

// A TOML string that reads back to `s`: a literal string where that avoids
// escapes (Windows paths), otherwise a basic string.
std::string quote(std::string_view s) {
  const bool needs_escape_in_basic = s.find_first_of("\"\\") != std::string_view::npos;
  bool literal_ok = needs_escape_in_basic && s.find('\'') == std::string_view::npos;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) literal_ok = false;
  if (literal_ok) return "'" + std::string(s) + "'";
  std::string out = "\"";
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
  template <class T, class Item>
  void array(std::string_view key, const std::vector<T>& values, Item item) {
    std::vector<std::string> parts;
    for (const T& v : values) {
      auto rendered = item(v);
      if (!rendered) return;
      parts.push_back(std::move(*rendered));
    }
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
    if (!error) error = Error(message);
  }
};

}  // namespace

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
    doc = toml::parse(text, std::string_view{"config.toml"});
  } catch (const toml::parse_error& e) {
    return fail(fmt::format("{} (Zeile {}, Spalte {})", e.description(), e.source().begin.line,
                            e.source().begin.column));
  }
  Config config = default_config(data_dir);
  for (const auto& [key, value] : doc) {
    const std::string_view k = key.str();
    bool ok = true;
    if (k == "library_dirs") {
      ok = read(value, config.library_dirs);
    } else if (k == "install_dir") {
      // An empty folder would install into the working directory.
      fs::path dir;
      ok = read(value, dir);
      if (ok && !dir.empty()) config.install_dir = std::move(dir);
    }
    else if (k == "speed_limit_kib") ok = read(value, config.speed_limit_kib);
    else if (k == "max_parallel_downloads") ok = read(value, config.max_parallel_downloads);
    else if (k == "check_updates_on_start") ok = read(value, config.check_updates_on_start);
    else if (k == "auto_install_updates") ok = read(value, config.auto_install_updates);
    else if (k == "keep_previous_version") ok = read(value, config.keep_previous_version);
    else if (k == "linux_runner") ok = read(value, config.linux_runner);
    else if (k == "proton_path") ok = read(value, config.proton_path);
    else if (k == "servers") ok = read(value, config.servers);
    else if (k == "trusted_keys") ok = read(value, config.trusted_keys);
    else if (k == "manual_entries") ok = read(value, config.manual_entries);
    else if (k == "scan_depth") ok = read(value, config.scan_depth);
    else if (k == "stale_release_days") ok = read(value, config.stale_release_days);
    if (!ok) return fail(fmt::format("ungültiger Wert bei {}", k));
  }
  return config;
}

Loaded<Config> read_config(const DataDir& dir) {
  auto text = read_file(dir.config_path());
  if (!text) return {default_config(dir.root())};
  auto config = parse_config(*text, dir.root());
  if (!config) {
    dir.disregarded_config().mark();
    return {default_config(dir.root()), std::move(config.error())};
  }
  return {std::move(*config)};
}

Config load_config(const DataDir& dir) { return read_config(dir).value; }

Result<std::string> render_config(const Config& c) {
  Renderer r;
  r.array("library_dirs", c.library_dirs, [&](const fs::path& p) { return r.quoted_path(p); });
  r.path("install_dir", c.install_dir);
  r.number("speed_limit_kib", c.speed_limit_kib);
  r.number("max_parallel_downloads", c.max_parallel_downloads);
  r.boolean("check_updates_on_start", c.check_updates_on_start);
  r.boolean("auto_install_updates", c.auto_install_updates);
  r.boolean("keep_previous_version", c.keep_previous_version);
  r.string("linux_runner", linux_runner_name(c.linux_runner));
  r.string("proton_path", c.proton_path);
  auto str = [&](const std::string& s) { return r.quoted_string(s); };
  r.array("servers", c.servers, str);
  r.array("trusted_keys", c.trusted_keys, str);
  if (c.manual_entries.empty()) r.text += "manual_entries = []\n";
  r.number("scan_depth", c.scan_depth);
  // Written only when set: the warning is off by default.
  if (c.stale_release_days != 0) r.number("stale_release_days", c.stale_release_days);
  for (const ManualEntry& e : c.manual_entries) {
    r.text += "\n[[manual_entries]]\n";
    r.string("id", e.id);
    r.string("name", e.name);
    r.path("exe", e.exe);
    r.array("args", e.args, str);
    r.boolean("is_game", e.is_game);
  }
  if (r.error) return fail(*r.error);
  return r.text;
}

Status save_config(const DataDir& dir, const Config& config) {
  auto text = render_config(config);
  if (!text) return fail(text.error());
  const fs::path path = dir.config_path();
  if (auto kept = dir.disregarded_config().preserve(path); !kept) return kept;
  return write_file_atomic(path, *text);
}

}  // namespace ludorin

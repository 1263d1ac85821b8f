// publish: turns build folders into a release on a folder server.
//
// It runs in phases, and the first one checks everything before a byte is
// written: read and check the input, store the objects, write the manifest
// and its signature, update the catalog. Each file is written under a
// temporary name, flushed and renamed into place, so a client reading while
// this runs never sees a manifest that names an object not yet stored.
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "core/atomic_file.h"
#include "core/format.h"
#include "core/read_file.h"
#include "core/text.h"
#include "platform/durable_file.h"
#include "platform/new_file.h"
#include "platform/rename_path.h"
#include "platform/utf8_path.h"
#include "server/catalog.h"
#include "server/release_id.h"
#include "server/safe_path.h"
#include "server/sha256.h"
#include "tool/catalog_extras.h"
#include "tool/command.h"
#include "tool/manifest_writer.h"
#include "tool/secret_key.h"

namespace ludorin::tool {

namespace fs = std::filesystem;

namespace {

struct PublishOptions {
  std::string secret;
  std::string server;
  std::string id;
  std::string name;
  std::string version;
  std::vector<std::string> builds;
  std::vector<std::string> exes;
  std::vector<std::string> args;
  std::string kind = "game";
  std::string description;
  std::string notes;
  bool allow_platform = false;
};

// A build file: where its bytes are read and what the manifest says of it.
struct SourceFile {
  fs::path source;
  FileEntry entry;
};

// Everything publish writes, worked out before the first write.
struct PublishPlan {
  fs::path server;
  Release release;  // published_at is taken when the manifest is written
  std::map<std::string, SourceFile> objects;  // by sha256: one file with that content
  Seed seed{};
  ~PublishPlan() { sodium_memzero(seed.data(), seed.size()); }
};

// --- checking the input ---------------------------------------------------

// The text with every invalid sequence shown as U+FFFD, for messages.
std::string shown(std::string_view bytes) { return replace_invalid_utf8(bytes); }

// Everything publish writes is read back by the program as UTF-8 JSON; one
// invalid byte would make every later read of the catalog fail.
Status check_text(std::string_view what, std::string_view text) {
  if (is_valid_utf8(text)) return {};
  return fail("Kein gültiger UTF-8-Text in " + std::string(what) + ": " + shown(text));
}

// "PLATFORM=VALUE" split at the first "=".
Result<std::pair<std::string, std::string>> split_pair(const std::string& option, const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    return fail("Ungültige Angabe " + shown(text) + " (erwartet: PLATTFORM=WERT)");
  if (auto utf8 = check_text(option, text.substr(0, eq)); !utf8) return fail(utf8.error());
  return std::pair{text.substr(0, eq), text.substr(eq + 1)};
}

// The install writes "ludorin.toml" and the folder ".ludorin" into every
// version, so a build may hold nothing at or below either name. Compared
// without regard to ASCII case: on Windows "LUDORIN.TOML" is the same file.
bool is_reserved(std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  return ascii_iequals(first, "ludorin.toml") || ascii_iequals(first, ".ludorin");
}

// A link is published as the file it points to; anything that is not a file
// in the end is refused, never left out, so the release holds what the
// publisher sees in the folder.
Status check_file_type(const fs::directory_entry& item, const std::string& what) {
  std::error_code ec;
  if (!item.is_symlink(ec)) {
    if (item.is_regular_file(ec)) return {};
    return fail(what + " ist keine gewöhnliche Datei");
  }
  const fs::file_status target = fs::status(item.path(), ec);
  switch (target.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::directory: return fail(what + " ist eine Verknüpfung auf einen Ordner");
    case fs::file_type::not_found:
    case fs::file_type::none:
    case fs::file_type::unknown: return fail(what + " ist eine Verknüpfung ohne Ziel");
    default: return fail(what + " ist eine Verknüpfung auf etwas anderes als eine Datei");
  }
}

// Every file of a build folder with its digest, sorted by path.
Result<std::vector<SourceFile>> read_build(const std::string& platform, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return fail("Build-Ordner " + platform::utf8_text(folder) + " nicht lesbar",
                Error(os_error_text(ec ? ec : std::make_error_code(std::errc::not_a_directory))));
  std::vector<SourceFile> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_symlink(type_ec) && it->is_directory(type_ec)) continue;
    const fs::path relative = it->path().lexically_relative(folder);
    const std::string path = platform::generic_utf8_text(relative);
    const std::string what = "Build-Datei " + shown(path) + " (" + platform + ")";
    if (!platform::exact_utf8_text(relative)) return fail("Kein gültiger UTF-8-Text im Namen: " + what);
    if (is_reserved(path)) return fail(what + " ist reserviert: die Installation schreibt sie");
    if (auto safe = safe_relative_path(path); !safe) return fail(safe.error());
    if (auto type = check_file_type(*it, what); !type) return fail(type.error());
    auto digest = sha256_file(it->path());
    if (!digest) return fail(what + " nicht lesbar", digest.error());
    files.push_back({it->path(), {path, digest->size, digest->sha256}});
  }
  if (ec) return fail("Build-Ordner " + platform::utf8_text(folder) + " nicht lesbar", Error(os_error_text(ec)));
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.entry.path < b.entry.path; });
  return files;
}

// The catalog as it is now, with what the program does not read; an empty
// one when there is none yet.
struct CatalogFile {
  Catalog catalog;
  CatalogExtras extras;
};

Result<CatalogFile> read_catalog(const fs::path& server) {
  const fs::path path = server / "catalog.json";
  std::error_code ec;
  if (!fs::exists(path, ec)) return CatalogFile{};
  auto text = read_file(path);
  if (!text) return fail(platform::utf8_text(path) + " nicht lesbar", text.error());
  // Never replace a catalog this tool cannot read: it may hold entries the
  // publisher wrote by hand.
  auto parsed = parse_catalog(*text);
  if (!parsed) return fail(platform::utf8_text(path) + " ist ungültig", parsed.error());
  if (!is_valid_utf8(*text))
    return fail(platform::utf8_text(path) + " ist ungültig", Error("kein gültiger UTF-8-Text"));
  return CatalogFile{std::move(*parsed), catalog_extras(*text)};
}

// Phase 1: the options, the build folders, the key and the catalog, all
// checked; every file hashed.
Result<PublishPlan> plan_publish(const PublishOptions& o) {
  if (auto id = check_release_id(o.id); !id) return fail(id.error());
  const auto kind = parse_entry_kind(o.kind);
  if (!kind) return fail("Unbekannte Art " + shown(o.kind) + " (erwartet: game oder program)");
  const std::pair<const char*, const std::string*> texts[] = {
      {"--id", &o.id}, {"--name", &o.name}, {"--version", &o.version},
      {"--description", &o.description}, {"--notes", &o.notes}};
  for (const auto& [option, text] : texts)
    if (auto utf8 = check_text(option, *text); !utf8) return fail(utf8.error());

  std::map<std::string, fs::path> build_dirs;
  for (const auto& text : o.builds) {
    auto pair = split_pair("--build", text);
    if (!pair) return fail(pair.error());
    // Players' programs look for exactly these keys: "Linux" or "mac" would
    // leave them with no build at all.
    if (!o.allow_platform && pair->first != "windows" && pair->first != "linux")
      return fail("Unbekannte Plattform " + pair->first + " (erwartet: windows oder linux; --allow-platform erlaubt andere)");
    if (!build_dirs.emplace(pair->first, platform::path_from_utf8(pair->second)).second)
      return fail("Build für " + pair->first + " doppelt angegeben");
  }
  if (build_dirs.empty()) return fail(std::string("Mindestens ein Build (--build PLATTFORM=ORDNER) angeben"));
  std::map<std::string, std::string> exes;
  for (const auto& text : o.exes) {
    auto pair = split_pair("--exe", text);
    if (!pair) return fail(pair.error());
    if (auto utf8 = check_text("--exe", pair->second); !utf8) return fail(utf8.error());
    if (!build_dirs.contains(pair->first)) return fail("Programm für " + pair->first + " ohne Build");
    if (!exes.emplace(pair->first, pair->second).second)
      return fail("Programm für " + pair->first + " doppelt angegeben");
  }
  std::map<std::string, std::vector<std::string>> args;
  for (const auto& text : o.args) {
    auto pair = split_pair("--args", text);
    if (!pair) return fail(pair.error());
    if (auto utf8 = check_text("--args", pair->second); !utf8) return fail(utf8.error());
    if (!build_dirs.contains(pair->first)) return fail("Argumente für " + pair->first + " ohne Build");
    args[pair->first].push_back(pair->second);
  }

  PublishPlan plan;
  plan.server = platform::path_from_utf8(o.server);
  auto seed = read_secret_file(platform::path_from_utf8(o.secret));
  if (!seed) return fail(seed.error());
  plan.seed = *seed;
  Release& release = plan.release;
  release.id = o.id;
  release.name = o.name;
  release.version = o.version;
  release.kind = *kind;
  release.notes = o.notes;
  release.description = o.description;
  for (const auto& [platform, folder] : build_dirs) {
    auto exe_it = exes.find(platform);
    if (exe_it == exes.end()) return fail("Kein Programm (--exe) für " + platform + " angegeben");
    auto exe = safe_relative_path(exe_it->second);
    if (!exe) return fail(exe.error());
    auto files = read_build(platform, folder);
    if (!files) return fail(files.error());
    PlatformBuild build;
    build.exe = platform::generic_utf8_text(*exe);
    if (std::none_of(files->begin(), files->end(), [&](const SourceFile& f) { return f.entry.path == build.exe; }))
      return fail("Programm " + exe_it->second + " ist keine Datei des Builds " + platform);
    build.args = args[platform];
    for (SourceFile& file : *files) {
      build.files.push_back(file.entry);
      plan.objects.try_emplace(file.entry.sha256, std::move(file));
    }
    release.platforms.emplace(platform, std::move(build));
  }
  if (auto catalog = read_catalog(plan.server); !catalog) return fail(catalog.error());
  return plan;
}

// --- writing ----------------------------------------------------------------

// Copies one build file into the object store, hashing it again on the way:
// the stored bytes are the ones its name promises, or nothing is stored.
Status store_object(const SourceFile& file, const fs::path& objects) {
  const fs::path target = objects / file.entry.sha256;
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(target, ec);
  if (fs::is_regular_file(existing) && fs::file_size(target, ec) == file.entry.size && !ec) return {};

  const std::string failed = "Objekt " + file.entry.sha256 + " konnte nicht gespeichert werden";
  // Readable like the manifest next to it (0666 less the umask): whoever
  // serves the folder must be able to read it.
  auto temp = platform::NewFile::create_unique(objects, ".upload-", 0666);
  if (!temp) return fail(failed, temp.error());
  const fs::path temp_path = temp->path();
  auto discard = [&](Error error) {
    std::error_code ignored;
    fs::remove(temp_path, ignored);
    return fail(std::move(error));
  };
  std::ifstream in(file.source, std::ios::binary);
  if (!in) return discard(Error(platform::utf8_text(file.source) + " nicht lesbar"));
  Sha256 hash;
  std::vector<char> buffer(256 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::string_view chunk(buffer.data(), static_cast<std::size_t>(in.gcount()));
    hash.update(chunk);
    if (auto written = temp->write(chunk); !written) return discard(Error(failed, written.error()));
  }
  if (in.bad()) return discard(Error(platform::utf8_text(file.source) + " nicht lesbar"));
  if (finish_hex(hash) != file.entry.sha256)
    return discard(Error("Build-Datei " + file.entry.path + " hat sich während der Veröffentlichung geändert"));
  if (auto synced = temp->sync_and_close(); !synced) return discard(Error(failed, synced.error()));
  platform::rename_path(temp_path, target, ec);
  if (ec) return discard(Error(failed, Error(os_error_text(ec))));
  return {};
}

// Phase 2: every object stored and on stable storage, folder entries too.
Status store_objects(const PublishPlan& plan) {
  const fs::path release_dir = platform::join_utf8(plan.server, plan.release.id);
  const fs::path objects = release_dir / "objects";
  std::error_code ec;
  fs::create_directories(objects, ec);
  if (ec)
    return fail("Ordner " + platform::utf8_text(objects) + " konnte nicht angelegt werden", Error(os_error_text(ec)));
  for (const auto& [sha256, file] : plan.objects)
    if (auto stored = store_object(file, objects); !stored) return stored;
  platform::sync_folder(objects);
  platform::sync_folder(release_dir);
  platform::sync_folder(plan.server);
  return {};
}

// Phase 3: the manifest, then its signature.
Status write_release(PublishPlan& plan, const Clock& clock) {
  plan.release.published_at = clock.unix_seconds();
  const fs::path release_dir = platform::join_utf8(plan.server, plan.release.id);
  const std::string manifest = render_release(plan.release);
  const fs::path manifest_path = release_dir / "latest.json";
  if (auto w = write_file_atomic(manifest_path, manifest); !w)
    return fail(platform::utf8_text(manifest_path) + " konnte nicht geschrieben werden", w.error());
  const fs::path sig_path = release_dir / "latest.json.sig";
  if (auto w = write_file_atomic(sig_path, sign_hex(plan.seed, manifest) + "\n"); !w)
    return fail(platform::utf8_text(sig_path) + " konnte nicht geschrieben werden", w.error());
  return {};
}

// Phase 4: the entry in the catalog, replaced in place or added at the end.
// Read again rather than taken from phase 1, so a catalog changed meanwhile
// is not set back.
Status update_catalog(const PublishPlan& plan) {
  auto file = read_catalog(plan.server);
  if (!file) return fail(file.error());
  const Release& r = plan.release;
  CatalogEntry entry{r.id, r.name, r.version, r.kind, r.description, {}};
  for (const auto& [platform, build] : r.platforms) entry.platforms.push_back(platform);
  auto& games = file->catalog.games;
  auto same = std::find_if(games.begin(), games.end(), [&](const auto& e) { return e.id == r.id; });
  if (same != games.end()) {
    *same = std::move(entry);
  } else {
    games.push_back(std::move(entry));
    file->extras.entries.resize(games.size());
  }
  const fs::path path = plan.server / "catalog.json";
  if (auto w = write_file_atomic(path, render_catalog(file->catalog, file->extras)); !w)
    return fail(platform::utf8_text(path) + " konnte nicht geschrieben werden", w.error());
  return {};
}

Status publish(const PublishOptions& o, CommandContext& ctx) {
  auto plan = plan_publish(o);
  if (!plan) return fail(plan.error());
  if (auto stored = store_objects(*plan); !stored) return stored;
  if (auto written = write_release(*plan, ctx.clock); !written) return written;
  if (auto updated = update_catalog(*plan); !updated) return updated;

  std::uint64_t total = 0;
  for (const auto& [sha256, file] : plan->objects) total += file.entry.size;
  std::string platforms;
  for (const auto& [platform, build] : plan->release.platforms)
    platforms += (platforms.empty() ? "" : ", ") + platform;
  ctx.out << "Veröffentlicht: " << o.name << " " << o.version << " (" << platforms << "), "
          << format_count(plan->objects.size(), "Objekt", "Objekte") << ", " << format_size(total) << "\n";
  return {};
}

}  // namespace

void add_publish_command(CLI::App& app, CommandContext& ctx) {
  auto o = std::make_shared<PublishOptions>();
  CLI::App* cmd = app.add_subcommand("publish", "Build-Ordner als signiertes Release in einen Server-Ordner stellen");
  cmd->add_option("--secret", o->secret, "Datei mit dem geheimen Schlüssel")->required();
  cmd->add_option("--server", o->server, "Server-Ordner (Wurzel mit catalog.json)")->required();
  cmd->add_option("--id", o->id, "ID des Eintrags (Ordnername auf dem Server)")->required();
  cmd->add_option("--name", o->name, "Anzeigename")->required();
  cmd->add_option("--version", o->version, "Versionstext")->required();
  cmd->add_option("--build", o->builds, "PLATTFORM=ORDNER, z. B. windows=./dist/win")->required();
  cmd->add_option("--exe", o->exes, "PLATTFORM=PFAD des Programms im Build")->required();
  cmd->add_option("--args", o->args, "PLATTFORM=ARGUMENT (mehrfach, in Reihenfolge)");
  cmd->add_option("--kind", o->kind, "game oder program (Standard: game)");
  cmd->add_flag("--allow-platform", o->allow_platform,
                "Plattformen außer windows und linux zulassen (Ludorin selbst sucht nur diese beiden)");
  cmd->add_option("--description", o->description, "Beschreibung");
  cmd->add_option("--notes", o->notes, "Versionshinweise");
  cmd->callback([o, &ctx] {
    auto done = publish(*o, ctx);
    ctx.status = done ? 0 : report_error(ctx, done.error());
  });
}

}  // namespace ludorin::tool

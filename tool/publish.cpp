// publish: turns build folders into a release on a folder server.
//
// It runs in phases, and the first one checks everything before a byte is
// written: read and check the input, store the objects, write the manifest
// and its signature, update the catalog. Each file is written under a
// temporary name, flushed and renamed into place, so a client reading while
// this runs never sees a manifest that names an object not yet stored.
// Build files are read once, while they are stored: their digests are known
// only after the objects phase.
#include <sodium.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core/atomic_file.h"
#include "core/format.h"
#include "core/read_file.h"
#include "core/text.h"
#include "platform/dir_walk.h"
#include "platform/durable_file.h"
#include "platform/input_file.h"
#include "platform/utf8_path.h"
#include "server/catalog.h"
#include "server/release_id.h"
#include "server/safe_path.h"
#include "tool/catalog_extras.h"
#include "tool/command.h"
#include "tool/manifest_writer.h"
#include "tool/publish_objects.h"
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

// A build file: where its bytes are read and its path in the release.
struct SourceFile {
  fs::path source;
  std::string path;
  std::string what;  // how messages name it
};

// Everything publish writes, worked out before the first write but for the
// digests, which the objects phase adds.
struct PublishPlan {
  fs::path server;
  Release release;  // published_at is taken when the manifest is written
  std::map<std::string, std::vector<SourceFile>> sources;  // by platform key, sorted by path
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
Status check_file_type(platform::DirEntry::Kind kind, const fs::path& full, const std::string& what) {
  using Kind = platform::DirEntry::Kind;
  if (kind == Kind::File) return {};
  if (kind != Kind::Link) return fail(what + " ist keine gewöhnliche Datei");
  std::error_code ec;
  const fs::file_status target = fs::status(full, ec);
  switch (target.type()) {
    case fs::file_type::regular: return {};
    case fs::file_type::directory: return fail(what + " ist eine Verknüpfung auf einen Ordner");
    case fs::file_type::not_found:
    case fs::file_type::none:
    case fs::file_type::unknown: return fail(what + " ist eine Verknüpfung ohne Ziel");
    default: return fail(what + " ist eine Verknüpfung auf etwas anderes als eine Datei");
  }
}

struct BuildItem {
  fs::path full;
  fs::path relative;
  platform::DirEntry::Kind kind;
};

// Every entry below `dir` but its folders. Through open folder handles, which
// reach paths of any length on every system; a folder that cannot be listed
// stops the walk, so no file is ever left out unnoticed.
Status list_build(const platform::DirHandle& dir, const fs::path& full, const fs::path& relative,
                  std::vector<BuildItem>& out) {
  auto entries = dir.entries();
  if (!entries) return fail("Ordner " + platform::utf8_text(full) + " nicht lesbar", entries.error());
  for (const platform::DirEntry& entry : *entries) {
    const fs::path child_full = platform::join_utf8(full, entry.name);
    const fs::path child_relative = platform::join_utf8(relative, entry.name);
    if (entry.kind != platform::DirEntry::Kind::Dir) {
      out.push_back({child_full, child_relative, entry.kind});
      continue;
    }
    auto child = dir.open_child(entry.name);
    if (!child) return fail("Ordner " + platform::utf8_text(child_full) + " nicht lesbar", child.error());
    if (auto listed = list_build(*child, child_full, child_relative, out); !listed) return listed;
  }
  return {};
}

// Every file of a build folder, sorted by path; each one opened once, so a
// file that cannot be read stops publish before anything is written.
Result<std::vector<SourceFile>> read_build(const std::string& platform, const fs::path& folder) {
  const std::string shown_folder = "Build-Ordner " + platform::utf8_text(folder);
  auto dir = platform::DirHandle::open(folder);
  if (!dir) return fail(shown_folder + " nicht lesbar", dir.error());
  std::vector<BuildItem> items;
  if (auto listed = list_build(*dir, folder, {}, items); !listed) return fail(shown_folder + " nicht lesbar", listed.error());
  std::vector<SourceFile> files;
  for (const BuildItem& item : items) {
    const std::string path = platform::generic_utf8_text(item.relative);
    const std::string what = "Build-Datei " + shown(path) + " (" + platform + ")";
    if (!platform::exact_utf8_text(item.relative)) return fail("Kein gültiger UTF-8-Text im Namen: " + what);
    if (is_reserved(path)) return fail(what + " ist reserviert: die Installation schreibt sie");
    if (auto safe = safe_relative_path(path); !safe) return fail(safe.error());
    if (auto type = check_file_type(item.kind, item.full, what); !type) return fail(type.error());
    if (auto readable = platform::InputFile::open(item.full); !readable)
      return fail(what + " nicht lesbar", readable.error());
    files.push_back({item.full, path, what});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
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
// checked.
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
    if (std::none_of(files->begin(), files->end(), [&](const SourceFile& f) { return f.path == build.exe; }))
      return fail("Programm " + exe_it->second + " ist keine Datei des Builds " + platform);
    build.args = args[platform];
    release.platforms.emplace(platform, std::move(build));
    plan.sources.emplace(platform, std::move(*files));
  }
  if (auto catalog = read_catalog(plan.server); !catalog) return fail(catalog.error());
  return plan;
}

// --- writing ----------------------------------------------------------------

// What the manifest now on the server says of each path, by platform key:
// a file whose size and object are unchanged is only hashed, not copied.
// Nothing when there is no readable manifest.
std::map<std::string, std::map<std::string, FileEntry>> previous_files(const fs::path& release_dir) {
  std::map<std::string, std::map<std::string, FileEntry>> files;
  auto text = read_file(release_dir / "latest.json");
  if (!text) return files;
  auto release = parse_release(*text);
  if (!release) return files;
  // Chunks cut another way are of no use to this release.
  const bool same_cut = release->chunking == default_chunk_params();
  for (auto& [platform, build] : release->platforms)
    for (FileEntry& file : build.files) {
      if (!same_cut) file.chunks.clear();
      files[platform].insert_or_assign(file.path, std::move(file));
    }
  return files;
}

// Phase 2: every object stored and on stable storage, folder entries too;
// the release's file lists filled in.
Status store_objects(PublishPlan& plan, ObjectStoreWriter& writer) {
  const fs::path release_dir = platform::join_utf8(plan.server, plan.release.id);
  const auto previous = previous_files(release_dir);
  for (const auto& [platform, sources] : plan.sources) {
    const auto known = previous.find(platform);
    auto& files = plan.release.platforms.at(platform).files;
    for (const SourceFile& source : sources) {
      const FileEntry* before = nullptr;
      if (known != previous.end())
        if (auto it = known->second.find(source.path); it != known->second.end()) before = &it->second;
      auto entry = writer.store(source.source, source.path, source.what, before);
      if (!entry) return fail(entry.error());
      if (!entry->chunks.empty()) plan.release.chunking = default_chunk_params();
      files.push_back(std::move(*entry));
    }
  }
  if (auto committed = writer.commit(); !committed) return committed;
  platform::sync_folder(writer.folder());
  platform::sync_folder(release_dir);
  platform::sync_folder(plan.server);
  return {};
}

// Phase 2 needs its folder before the first file is read.
Result<fs::path> create_objects_folder(const PublishPlan& plan) {
  const fs::path objects = platform::join_utf8(plan.server, plan.release.id) / "objects";
  std::error_code ec;
  fs::create_directories(objects, ec);
  if (ec)
    return fail("Ordner " + platform::utf8_text(objects) + " konnte nicht angelegt werden", Error(os_error_text(ec)));
  return objects;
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
  auto objects = create_objects_folder(*plan);
  if (!objects) return fail(objects.error());
  ObjectStoreWriter writer(*objects);
  if (auto stored = store_objects(*plan, writer); !stored) return stored;
  if (auto written = write_release(*plan, ctx.clock); !written) return written;
  if (auto updated = update_catalog(*plan); !updated) return updated;

  std::string platforms;
  for (const auto& [platform, build] : plan->release.platforms)
    platforms += (platforms.empty() ? "" : ", ") + platform;
  ctx.out << "Veröffentlicht: " << o.name << " " << o.version << " (" << platforms << "), "
          << format_count(writer.object_count(), "Objekt", "Objekte") << ", " << format_size(writer.object_bytes())
          << "\n";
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

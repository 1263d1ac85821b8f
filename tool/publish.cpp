// publish: turns build folders into a release on a folder server.
//
// Order matters for clients reading while this runs: first every object,
// then the manifest and its signature, then the catalog, each written under
// a temporary name and renamed into place.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "core/atomic_file.h"
#include "core/format.h"
#include "core/read_file.h"
#include "core/text.h"
#include "server/catalog.h"
#include "server/release_id.h"
#include "server/safe_path.h"
#include "server/sha256.h"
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
};

// "PLATFORM=VALUE" split at the first "=".
Result<std::pair<std::string, std::string>> split_pair(const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    return fail("Ungültige Angabe " + text + " (erwartet: PLATTFORM=WERT)");
  return std::pair{text.substr(0, eq), text.substr(eq + 1)};
}

// The install writes "ludorin.toml" and the folder ".ludorin" into every
// version, so a build may hold nothing at or below either name. Compared
// without regard to ASCII case: on Windows "LUDORIN.TOML" is the same file.
bool is_reserved(std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  return ascii_iequals(first, "ludorin.toml") || ascii_iequals(first, ".ludorin");
}

struct BuildFile {
  fs::path source;
  std::string path;  // "/"-separated, relative to the build folder
};

Result<std::vector<BuildFile>> list_build(const std::string& platform, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return fail("Build-Ordner " + folder.string() + " nicht lesbar",
                Error(os_error_text(ec ? ec : std::make_error_code(std::errc::not_a_directory))));
  std::vector<BuildFile> files;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string path = it->path().lexically_relative(folder).generic_string();
    if (is_reserved(path))
      return fail("Build-Datei " + path + " (" + platform + ") ist reserviert: die Installation schreibt sie");
    if (auto safe = safe_relative_path(path); !safe) return fail(safe.error());
    files.push_back({it->path(), path});
  }
  if (ec) return fail("Build-Ordner " + folder.string() + " nicht lesbar", Error(os_error_text(ec)));
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return files;
}

// Copies one build file into the object store while hashing it, so the
// object's name always matches the bytes that were stored.
Result<FileEntry> store_object(const BuildFile& file, const fs::path& objects) {
  // Created like every other file (0666 less the umask), not private as
  // mkstemp would make it: the object must be readable by whoever serves the
  // folder, like the manifest next to it.
  std::string temp;
  for (unsigned attempt = 0;; ++attempt) {
    temp = (objects / (".upload-" + std::to_string(::getpid()) + "-" + std::to_string(attempt))).string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST)
      return fail("Objektordner " + objects.string() + " nicht beschreibbar", Error(os_error_text(errno)));
  }
  auto cleanup = [&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
  };
  std::ifstream in(file.source, std::ios::binary);
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!in) {
    cleanup();
    return fail(file.source.string() + " nicht lesbar", Error(os_error_text(errno ? errno : ENOENT)));
  }
  Sha256 hash;
  std::uint64_t size = 0;
  std::vector<char> buffer(256 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    hash.update(buffer.data(), n);
    out.write(buffer.data(), static_cast<std::streamsize>(n));
    size += n;
  }
  out.close();
  if (in.bad() || !out) {
    cleanup();
    return fail(file.source.string() + " konnte nicht kopiert werden", Error(os_error_text(errno ? errno : EIO)));
  }
  FileEntry entry{file.path, size, hash.finish_hex()};
  std::error_code ec;
  const fs::path target = objects / entry.sha256;
  if (fs::is_regular_file(target, ec)) {
    cleanup();  // same content already published
  } else {
    fs::rename(temp, target, ec);
    if (ec) {
      cleanup();
      return fail("Objekt " + entry.sha256 + " konnte nicht gespeichert werden", Error(os_error_text(ec)));
    }
  }
  return entry;
}

Status publish(const PublishOptions& o, CommandContext& ctx) {
  if (auto id = check_release_id(o.id); !id) return id;
  const auto kind = parse_entry_kind(o.kind);
  if (!kind) return fail("Unbekannte Art " + o.kind + " (erwartet: game oder program)");

  std::map<std::string, fs::path> build_dirs;
  for (const auto& text : o.builds) {
    auto pair = split_pair(text);
    if (!pair) return fail(pair.error());
    if (!build_dirs.emplace(pair->first, pair->second).second)
      return fail("Build für " + pair->first + " doppelt angegeben");
  }
  if (build_dirs.empty()) return fail(std::string("Mindestens ein Build (--build PLATTFORM=ORDNER) angeben"));
  std::map<std::string, std::string> exes;
  for (const auto& text : o.exes) {
    auto pair = split_pair(text);
    if (!pair) return fail(pair.error());
    if (!build_dirs.contains(pair->first)) return fail("Programm für " + pair->first + " ohne Build");
    if (!exes.emplace(pair->first, pair->second).second)
      return fail("Programm für " + pair->first + " doppelt angegeben");
  }
  std::map<std::string, std::vector<std::string>> args;
  for (const auto& text : o.args) {
    auto pair = split_pair(text);
    if (!pair) return fail(pair.error());
    if (!build_dirs.contains(pair->first)) return fail("Argumente für " + pair->first + " ohne Build");
    args[pair->first].push_back(pair->second);
  }

  // Everything is checked before the first byte is written.
  auto seed = read_secret_file(o.secret);
  if (!seed) return fail(seed.error());
  std::map<std::string, std::vector<BuildFile>> listings;
  std::map<std::string, std::string> exe_paths;
  for (const auto& [platform, folder] : build_dirs) {
    auto exe_it = exes.find(platform);
    if (exe_it == exes.end()) return fail("Kein Programm (--exe) für " + platform + " angegeben");
    auto exe = safe_relative_path(exe_it->second);
    if (!exe) return fail(exe.error());
    auto files = list_build(platform, folder);
    if (!files) return fail(files.error());
    const std::string exe_path = exe->generic_string();
    if (std::none_of(files->begin(), files->end(), [&](const BuildFile& f) { return f.path == exe_path; }))
      return fail("Programm " + exe_it->second + " ist keine Datei des Builds " + platform);
    exe_paths[platform] = exe_path;
    listings[platform] = std::move(*files);
  }

  const fs::path server(o.server);
  const fs::path release_dir = server / o.id;
  const fs::path objects = release_dir / "objects";
  std::error_code ec;
  fs::create_directories(objects, ec);
  if (ec) return fail("Ordner " + objects.string() + " konnte nicht angelegt werden", Error(os_error_text(ec)));

  Release release;
  release.id = o.id;
  release.name = o.name;
  release.version = o.version;
  release.kind = *kind;
  release.notes = o.notes;
  release.description = o.description;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  release.published_at = static_cast<std::uint64_t>(std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  std::set<std::string> contents;
  std::uint64_t total = 0;
  for (const auto& [platform, files] : listings) {
    PlatformBuild build;
    build.exe = exe_paths[platform];
    build.args = args[platform];
    for (const BuildFile& file : files) {
      auto entry = store_object(file, objects);
      if (!entry) return fail(entry.error());
      if (contents.insert(entry->sha256).second) total += entry->size;
      build.files.push_back(std::move(*entry));
    }
    release.platforms.emplace(platform, std::move(build));
  }

  const std::string manifest = render_release(release);
  const fs::path manifest_path = release_dir / "latest.json";
  if (auto w = write_file_atomic(manifest_path, manifest); !w)
    return fail(manifest_path.string() + " konnte nicht geschrieben werden", w.error());
  const fs::path sig_path = release_dir / "latest.json.sig";
  if (auto w = write_file_atomic(sig_path, sign_hex(*seed, manifest) + "\n"); !w)
    return fail(sig_path.string() + " konnte nicht geschrieben werden", w.error());

  const fs::path catalog_path = server / "catalog.json";
  Catalog catalog;
  if (fs::exists(catalog_path, ec)) {
    auto text = read_file(catalog_path);
    if (!text) return fail(catalog_path.string() + " nicht lesbar", text.error());
    auto parsed = parse_catalog(*text);
    // Never replace a catalog this tool cannot read: it may hold entries
    // the publisher wrote by hand.
    if (!parsed) return fail(catalog_path.string() + " ist ungültig", parsed.error());
    catalog = std::move(*parsed);
  }
  CatalogEntry entry{release.id, release.name, release.version, release.kind, release.description, {}};
  for (const auto& [platform, build] : release.platforms) entry.platforms.push_back(platform);
  auto same = std::find_if(catalog.games.begin(), catalog.games.end(), [&](const auto& e) { return e.id == o.id; });
  if (same != catalog.games.end()) *same = std::move(entry);
  else catalog.games.push_back(std::move(entry));
  if (auto w = write_file_atomic(catalog_path, render_catalog(catalog)); !w)
    return fail(catalog_path.string() + " konnte nicht geschrieben werden", w.error());

  std::string platforms;
  for (const auto& [platform, build] : release.platforms) platforms += (platforms.empty() ? "" : ", ") + platform;
  ctx.out << "Veröffentlicht: " << release.name << " " << release.version << " (" << platforms << "), "
          << contents.size() << " Objekte, " << format_size(total) << "\n";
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
  cmd->add_option("--description", o->description, "Beschreibung");
  cmd->add_option("--notes", o->notes, "Versionshinweise");
  cmd->callback([o, &ctx] {
    auto done = publish(*o, ctx);
    ctx.status = done ? 0 : report_error(ctx, done.error());
  });
}

}  // namespace ludorin::tool

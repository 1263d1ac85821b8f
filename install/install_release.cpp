#include "install/install_release.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/text.h"
#include "install/copy_block.h"
#include "install/assemble_file.h"
#include "install/installed_index.h"
#include "install/staging_flush.h"
#include "library/manifest_writer.h"
#include "install/version_files.h"
#include "platform/dir_walk.h"
#include "platform/durable_file.h"
#include "platform/file_copy.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/path_kind.h"
#include "platform/rename_path.h"
#include "platform/utf8_path.h"
#include "server/release_id.h"
#include "server/safe_path.h"
#include "server/sha256.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAssembledChanged = "Aus Teilen zusammengesetzt passt die Datei nicht zur Prüfsumme des Releases";

tl::unexpected<Error> fail_os(const std::error_code& ec) { return fail(os_error_text(ec)); }

Status create_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail_os(ec);
  return {};
}

bool exists_as_anything(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

class Installer {
 public:
  Installer(const InstallRequest& request, const PlatformBuild& build, const fs::path& job_folder,
            const RenameFolder& rename, const FetchObject& fetch)
      : request_(request),
        build_(build),
        job_folder_(job_folder),
        rename_(rename),
        fetch_(fetch),
        folders_(install_folders(request.install_dir, request.release.id)) {}

  Status run() {
    if (auto restored = restore_interrupted_exchange(); !restored) return restored;
    if (auto prepared = prepare_staging(); !prepared) return prepared;
    if (auto filled = fill_staging(); !filled) return filled;
    if (auto carried = carry_over(); !carried) return carried;
    if (auto written = write_index_and_manifest(); !written) return written;
    if (auto flushed = flush_staging(); !flushed) return flushed;
    return exchange();
  }

 private:
  // An install stopped between its two renames (power cut, kill) leaves the
  // current version as "{id}.old" and no "{id}". Putting it back first keeps
  // the user's own files in it: otherwise nothing would be carried over and
  // the removal of the previous version would delete them.
  Status restore_interrupted_exchange() {
    std::error_code ec;
    // Stopped after the previous version was moved aside: it gets its name
    // back unless the current version has taken it since.
    if (exists_as_anything(folders_.retired)) {
      if (!exists_as_anything(folders_.old) && exists_as_anything(folders_.target)) {
        rename_(folders_.retired, folders_.old, ec);
        if (ec) return fail_os(ec);
      } else if (auto removed = platform::remove_tree(folders_.retired); !removed) {
        return removed;
      }
    }
    if (exists_as_anything(folders_.target) || !exists_as_anything(folders_.staging) ||
        !fs::is_directory(folders_.old, ec))
      return {};
    rename_(folders_.old, folders_.target, ec);
    if (ec) return fail_os(ec);
    return {};
  }

  // An empty staging folder, and where the current version keeps each
  // content, by digest; a later path of the same content wins.
  Status prepare_staging() {
    if (exists_as_anything(folders_.staging))
      if (auto removed = platform::remove_tree(folders_.staging); !removed) return removed;
    if (auto created = create_folders(folders_.staging); !created) return created;
    index_ = read_installed_index(folders_.target);
    if (index_)
      for (const FileEntry& file : index_->build.files) current_paths_[file.sha256] = file.path;
    for (const FileAssembly& assembly : request_.assemblies) assemblies_.try_emplace(assembly.sha256, &assembly);
    return {};
  }

  // Every file of the build, from the job's objects or, for content that did
  // not change, from the current version (not verified again).
  Status fill_staging() {
    for (const FileEntry& file : build_.files) {
      auto rel = safe_relative_path(file.path);
      if (!rel) return fail(rel.error());
      new_paths_.insert(*rel);
      const fs::path destination = folders_.staging / *rel;
      if (auto created = create_folders(destination.parent_path()); !created) return created;
      if (auto placed = place_file(file, destination); !placed) return placed;
    }
    return make_program_executable();
  }

  // Releases carry no file modes, and objects are stored as plain data: a
  // Linux build's program file would otherwise arrive unable to run.
  Status make_program_executable() {
    if (request_.platform != "linux") return {};
    auto exe = safe_relative_path(build_.exe);
    if (!exe) return fail(exe.error());
    std::error_code ec;
    if (!fs::is_regular_file(folders_.staging / *exe, ec)) return {};
    if (auto made = platform::make_executable(folders_.staging / *exe); !made)
      return fail("Kopieren von " + build_.exe, made.error());
    return {};
  }

  Status place_file(const FileEntry& file, const fs::path& destination) {
    auto from_store = place_object(file, destination);
    if (!from_store) return fail(from_store.error());
    if (*from_store) return {};
    if (const auto assembly = assemblies_.find(file.sha256); assembly != assemblies_.end())
      return place_assembled(file, *assembly->second, destination);
    const auto current = current_paths_.find(file.sha256);
    if (current == current_paths_.end()) return fail("Datei fehlt: " + file.path);
    auto current_rel = safe_relative_path(current->second);
    if (!current_rel) return fail(current_rel.error());
    auto copied = copy_verified(*current_rel, destination, file);
    if (!copied) return fail("Kopieren von " + file.path, copied.error());
    if (!copied->unusable) return {};
    // The current version's file is not what its index says (changed,
    // gone, or a link): the content comes from the server after all.
    if (!fetch_) return fail("Kopieren von " + file.path, *copied->unusable);
    if (auto fetched = fetch_(file); !fetched) return fetched;
    auto placed = place_object(file, destination);
    if (!placed) return fail(placed.error());
    if (*placed) return {};
    return fail("Datei fehlt: " + file.path);
  }

  // A file put together from chunks; the same content at a second path is
  // a copy of the first. Chunks that add up to another file than the one
  // the release names (a publisher's fault: each chunk was checked) give
  // way to the whole file from the server.
  Status place_assembled(const FileEntry& file, const FileAssembly& assembly, const fs::path& destination) {
    if (const auto done = assembled_.find(file.sha256); done != assembled_.end())
      return copy_into_place(done->second, destination, file.path);
    std::error_code ec;
    fs::remove(destination, ec);
    auto built = assemble_file(file, assembly, destination, ChunkSources{folders_.target, job_folder_, fetch_});
    if (!built) return fail(built.error());
    if (!*built) {
      if (!fetch_) return fail("Kopieren von " + file.path, Error(std::string(kAssembledChanged)));
      if (auto fetched = fetch_(file); !fetched) return fetched;
      auto placed = place_object(file, destination);
      if (!placed) return fail(placed.error());
      if (!*placed) return fail("Datei fehlt: " + file.path);
    }
    assembled_.try_emplace(file.sha256, destination);
    return {};
  }

  // The file from the job's objects; false when the job folder has none.
  Result<bool> place_object(const FileEntry& file, const fs::path& destination) {
    const fs::path object = job_folder_ / file.sha256;
    auto kind = platform::path_kind(object);
    if (kind && *kind == platform::PathKind::File) {
      // The first use may share the object's storage: the job folder goes
      // once the install is done. Later uses are copies, so that no two
      // installed files are one.
      if (linked_objects_.insert(file.sha256).second) {
        auto placed = platform::link_or_copy(object, destination);
        if (!placed) return fail("Kopieren von " + file.path, placed.error());
        // Objects are flushed before they get their names: a link to one
        // has its bytes on disk already.
        if (*placed == platform::Placed::Linked) durable_.insert(destination);
        return true;
      }
      if (auto copied = copy_into_place(object, destination, file.path); !copied) return fail(copied.error());
      return true;
    }
    return false;
  }

  // Copies the current version's file at `rel` to `destination` with its
  // permissions, hashing what it reads. `unusable` says why, with nothing
  // left at `destination`, when the file cannot be read as a plain file or
  // does not match `file`.
  struct CurrentCopy {
    std::optional<Error> unusable;
  };
  Result<CurrentCopy> copy_verified(const fs::path& rel, const fs::path& destination, const FileEntry& file) {
    auto source = platform::InputFile::open_below(folders_.target, rel);
    if (!source) return CurrentCopy{source.error()};
    std::error_code ec;
    fs::remove(destination, ec);
    auto out = platform::NewFile::create(destination, source->permissions());
    if (!out) return fail(out.error());
    Sha256 digest;
    std::uint64_t size = 0;
    auto buffer = std::make_unique<char[]>(kInstallCopyBlock);
    std::optional<Error> unusable;
    while (!unusable) {
      auto n = source->read(buffer.get(), kInstallCopyBlock);
      if (!n) unusable = n.error();
      else if (*n == 0) break;
      else if ((size += *n) > file.size) unusable = Error(std::string(kContentChanged));
      else if (auto written = out->write(std::string_view(buffer.get(), *n)); !written) {
        fs::remove(destination, ec);
        return fail(written.error());
      } else {
        digest.update(buffer.get(), *n);
      }
    }
    if (!unusable && (size != file.size || !ascii_iequals(finish_hex(digest), file.sha256))) unusable = Error(std::string(kContentChanged));
    if (unusable) {
      fs::remove(destination, ec);
      return CurrentCopy{std::move(unusable)};
    }
    // The umask must not take an executable bit off a program.
    fs::permissions(destination, fs::perms(source->permissions()), fs::perm_options::replace, ec);
    return CurrentCopy{};
  }

  static Status copy_into_place(const fs::path& source, const fs::path& destination, const std::string& path) {
    if (auto copied = platform::copy_file_fast(source, destination); !copied)
      return fail("Kopieren von " + path, copied.error());
    return {};
  }

  // Files the user or the program created in the current version: whatever
  // neither the old nor the new release lists, nor the install wrote.
  Status carry_over() {
    std::error_code ec;
    if (!fs::is_directory(folders_.target, ec)) return {};
    std::set<fs::path> old_paths;
    if (index_)
      for (const FileEntry& file : index_->build.files)
        if (auto rel = safe_relative_path(file.path)) old_paths.insert(std::move(*rel));

    auto target = platform::DirHandle::open(folders_.target);
    if (!target) return {};
    std::vector<fs::path> listed;
    list_regular_files(*target, fs::path(), listed);
    for (const fs::path& p : listed) {
      if (*p.begin() == ".ludorin" || p == kManifestFileName || old_paths.contains(p) || new_paths_.contains(p))
        continue;
      const fs::path destination = folders_.staging / p;
      if (auto created = create_folders(destination.parent_path()); !created) return created;
      if (auto copied = platform::copy_file_fast(folders_.target / p, destination); !copied) return copied;
    }
    return {};
  }

  Status write_index_and_manifest() {
    if (auto created = create_folders(folders_.staging / ".ludorin"); !created) return created;
    const InstalledIndex index{request_.release.version, request_.platform, build_, request_.release.chunking};
    if (auto written = write_installed_index(folders_.staging, index); !written) return written;
    auto exe = safe_relative_path(build_.exe);
    if (!exe) return fail(exe.error());
    return write_file_atomic(folders_.staging / kManifestFileName, render_manifest(manifest(*exe)));
  }

  ProjectManifest manifest(const fs::path& exe) const {
    const Release& release = request_.release;
    ProjectManifest m;
    m.id = release.id;
    m.name = release.name;
    m.version = release.version;
    m.kind = release.kind;
    m.description = release.description;
    LaunchTarget target;
    target.exe = exe;
    target.args = build_.args;
    (request_.platform == "windows" ? m.launch.windows : m.launch.linux) = std::move(target);
    m.update = UpdateSource{request_.server_text};
    return m;
  }

  // The version becomes visible with the rename into place; a power cut
  // after it must find every byte of it on disk, not just its names.
  Status flush_staging() { return flush_staging_folder(folders_.staging, durable_); }

  // Nothing of the current version changes before this point. The previous
  // version from the install before steps aside and goes only once the new
  // version is in place: if the current version cannot be moved (a file
  // held open), it is still the rollback copy.
  Status exchange() {
    std::error_code ec;
    const bool had_previous = exists_as_anything(folders_.old);
    if (had_previous) {
      rename_(folders_.old, folders_.retired, ec);
      if (ec) return fail_os(ec);
    }
    if (exists_as_anything(folders_.target)) {
      rename_(folders_.target, folders_.old, ec);
      if (ec) {
        std::error_code back;
        if (had_previous) rename_(folders_.retired, folders_.old, back);
        return fail("Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)",
                    Error(os_error_text(ec)));
      }
    }
    rename_(folders_.staging, folders_.target, ec);
    if (ec) return fail_os(ec);
    platform::sync_folder(request_.install_dir);
    if (had_previous) (void)platform::remove_tree(folders_.retired);
    if (!request_.keep_previous && exists_as_anything(folders_.old)) (void)platform::remove_tree(folders_.old);
    return {};
  }

  const InstallRequest& request_;
  const PlatformBuild& build_;
  const fs::path job_folder_;
  const RenameFolder& rename_;
  const FetchObject& fetch_;
  const InstallFolders folders_;
  std::optional<InstalledIndex> index_;
  std::map<std::string, std::string> current_paths_;  // digest -> path in the current version
  std::set<fs::path> new_paths_;
  std::set<std::string> linked_objects_;
  std::set<fs::path> durable_;  // staging files that are links to stored objects
  std::map<std::string, const FileAssembly*> assemblies_;  // by content
  std::map<std::string, fs::path> assembled_;              // content -> where it was put together in staging
};

}  // namespace

InstallFolders install_folders(const fs::path& install_dir, std::string_view id) {
  const std::string name(id);
  return {platform::join_utf8(install_dir, name), platform::join_utf8(install_dir, name + ".staging"),
          platform::join_utf8(install_dir, name + ".old"), platform::join_utf8(install_dir, name + ".swap"),
          platform::join_utf8(install_dir, name + ".old.swap")};
}

Status install_release(const InstallRequest& request, const fs::path& job_folder, const FetchObject& fetch) {
  return install_release(request, job_folder, platform::rename_path, fetch);
}

Status install_release(const InstallRequest& request, const fs::path& job_folder, const RenameFolder& rename,
                       const FetchObject& fetch) {
  // The id names folders next to other entries' folders.
  if (auto id = check_release_id(request.release.id); !id) return id;
  const auto build = request.release.platforms.find(request.platform);
  if (build == request.release.platforms.end())
    return fail(std::string("Kein Build für dieses Betriebssystem auf dem Server"));
  return Installer(request, build->second, job_folder, rename, fetch).run();
}

}  // namespace ludorin

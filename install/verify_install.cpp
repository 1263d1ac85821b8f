/*
 * Hashes an installed version against its index and brings damaged files back from fetched
 * objects. The digest ties the steps together: check_install collects one entry per damaged
 * digest, plan_repair makes these the request's fetch list, and repair_release looks for each
 * object in the job folder under its digest as the file name. The objects must therefore lie there
 * before repair_release runs. Errors end each step at once, and files already replaced by then
 * stay replaced.
 */
#include "install/verify_install.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "core/saturating.h"
#include "install/version_files.h"
#include "library/manifest.h"
#include "platform/path_kind.h"
#include "platform/file_copy.h"
#include "platform/input_file.h"
#include "platform/utf8_path.h"
#include "server/safe_path.h"
#include "server/sha256.h"
#include "server/verified_release.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// 262144 bytes, which is also the most that is read between two polls of `cancelled`.
constexpr std::size_t kBlock = 1 << 18;

// `present` stays false when no regular file stands at the name. `size` counts the bytes actually
// read, so it belongs to the same content as the digest.
struct Hashed {
  bool present = false;
  std::string sha256;
  std::uint64_t size = 0;
};

// Reads the file below the folder without following links, in blocks,
// counting every block into `done`.
Result<Hashed> hash_below(const fs::path& folder, const fs::path& rel, std::uint64_t& done, std::uint64_t total,
                          const CheckControl& control) {
  std::error_code ec;
  const auto status = fs::symlink_status(folder / rel, ec);
  // A link or a folder at the name comes back as not present, so the check lists it as missing,
  // not as changed.
  if (!fs::is_regular_file(status)) return Hashed{};
  auto file = platform::InputFile::open_below(folder, rel);
  if (!file) return fail(platform::utf8_text(folder / rel) + ": " + file.error().text());
  Sha256 hash;
  std::string buffer(kBlock, '\0');
  Hashed out{true};
  for (;;) {
    // Polled before the first read too, so a run over many empty files can still be cancelled.
    if (control.cancelled && control.cancelled()) return fail(std::string("Prüfung abgebrochen"));
    auto n = file->read(buffer.data(), buffer.size());
    if (!n) return fail(platform::utf8_text(folder / rel) + ": " + n.error().text());
    if (*n == 0) break;
    hash.update(buffer.data(), *n);
    out.size += *n;
    done = saturating_add(done, *n);
    // A file that has grown pushes `done` past the total: with 100 bytes in the index and 150 on
    // disk, `done` is 150 but 100 of 100 is reported.
    if (control.progress) control.progress(std::min(done, total), total);
  }
  out.sha256 = finish_hex(hash);
  return out;
}

}  // namespace

Result<InstallCheck> check_install(const fs::path& folder, const CheckControl& control) {
  const auto index = read_installed_index(folder);
  if (!index) return fail("Kein lesbarer Installationsindex in " + platform::utf8_text(folder));
  InstallCheck check;
  check.version = index->version;
  std::uint64_t total = 0, done = 0;
  // The total comes from the index, not from the disk, so it is known before the first file is
  // opened; the sum saturates instead of wrapping around.
  for (const FileEntry& file : index->build.files) total = saturating_add(total, file.size);
  if (control.progress) control.progress(0, total);

  std::set<fs::path> listed;
  std::set<std::string> damaged_digests;
  for (const FileEntry& file : index->build.files) {
    auto rel = safe_relative_path(file.path);
    if (!rel) return fail(rel.error());
    listed.insert(*rel);
    auto hashed = hash_below(folder, *rel, done, total, control);
    if (!hashed) return fail(hashed.error());
    // What is missing still counts as done, so the bar reaches its end.
    if (!hashed->present) {
      done = saturating_add(done, file.size);
      check.missing.push_back(file.path);
    } else if (hashed->size != file.size || hashed->sha256 != file.sha256) {
      check.changed.push_back(file.path);
    } else {
      continue;
    }
    // Two missing paths with the same digest give two entries in `missing` but one in `damaged`.
    // That is enough, since repair_release writes the object to every path of the build with that
    // digest.
    if (damaged_digests.insert(file.sha256).second) check.damaged.push_back(file);
  }

  auto dir = platform::DirHandle::open(folder);
  if (!dir) return fail(platform::utf8_text(folder) + ": " + dir.error().text());
  std::vector<fs::path> found;
  list_regular_files(*dir, fs::path(), found);
  for (const fs::path& p : found) {
    // Only the first path component is compared with ".ludorin", and the manifest only as a whole
    // path: ".ludorin/x" is skipped, while "data/.ludorin/x" counts as extra.
    if (*p.begin() == ".ludorin" || p == kManifestFileName || listed.contains(p)) continue;
    check.extra.push_back(platform::generic_utf8_text(p));
  }
  std::sort(check.extra.begin(), check.extra.end());
  return check;
}

Result<RepairSource> fetch_repair_source(const fs::path& folder, const std::string& id,
                                         const std::vector<std::string>& trusted_keys,
                                         const std::function<bool()>& abort) {
  auto manifest = load_manifest(folder / kManifestFileName);
  if (!manifest || !manifest->update) return fail("Kein Update-Server für " + id + " eingetragen");
  // Keeps the address as the manifest has it; the parsed form serves only the fetch.
  RepairSource source{manifest->update->server, {}};
  auto release = fetch_verified_release(parse_server_address(source.server), id, trusted_keys, abort);
  if (!release) return fail(release.error());
  source.release = std::move(*release);
  return source;
}

Result<InstallRequest> plan_repair(const fs::path& install_dir, const std::string& server_text,
                                   const Release& release, const InstallCheck& check) {
  auto request = plan_install(install_dir, server_text, release, false);
  if (!request) return fail(request.error());
  const auto index = read_installed_index(platform::join_utf8(install_dir, release.id));
  const auto build = release.platforms.find(request->platform);
  // The order matters: the index and the iterator are tested before they are dereferenced. The
  // builds are compared too, because a release with the same version but other files has digests
  // the installed index does not know.
  if (!index || index->version != release.version || index->platform != request->platform ||
      build == release.platforms.end() || build->second != index->build)
    return fail(fmt::format("Server bietet Version {} nicht mehr an (aktuell {}) – bitte normal aktualisieren",
                            check.version, release.version));
  // Replaces what plan_install chose to fetch, so intact files are not fetched again. With nothing
  // damaged the list is empty and repair_release changes nothing.
  request->fetch_list = check.damaged;
  request->assemblies.clear();
  request->repair = true;
  return request;
}

Status repair_release(const InstallRequest& request, const fs::path& job_folder) {
  const fs::path target = platform::join_utf8(request.install_dir, request.release.id);
  const auto build = request.release.platforms.find(request.platform);
  if (build == request.release.platforms.end()) return fail(std::string("Kein Build für dieses Betriebssystem"));
  for (const FileEntry& object : request.fetch_list) {
    const fs::path source = platform::join_utf8(job_folder, object.sha256);
    for (const FileEntry& file : build->second.files) {
      if (file.sha256 != object.sha256) continue;
      auto rel = safe_relative_path(file.path);
      if (!rel) return fail(rel.error());
      const fs::path destination = target / *rel;
      std::error_code ec;
      // A missing file may have lost its folder as well; a folder that already exists is no error
      // here.
      fs::create_directories(destination.parent_path(), ec);
      if (ec) return fail(platform::utf8_text(destination.parent_path()) + ": " + os_error_text(ec));
      fs::path temporary = destination;
      // Appends to the file name itself, "bin/a.dll" becoming "bin/a.dll.ludorin-repair", so the
      // temporary lies in the destination's folder and the rename need not cross file systems.
      temporary += ".ludorin-repair";
      // Copied, not moved, because the next path with the same digest needs the object again.
      if (auto copied = platform::copy_file_fast(source, temporary); !copied)
        return fail("Kopieren von " + file.path, copied.error());
      // The modes the damaged file had, and a Linux build's program runs
      // again if it was the program that went.
      const auto before = fs::symlink_status(destination, ec);
      // Runs before the rename, while the old file still stands there to take the modes from. If
      // the file was missing, the temporary keeps the modes it was copied with.
      if (fs::is_regular_file(before)) fs::permissions(temporary, before.permissions(), fs::perm_options::replace, ec);
      if (request.platform == "linux" && safe_relative_path(build->second.exe) == rel)
        (void)platform::make_executable(temporary);
      // Whatever stands at the name (a changed file, a link, a folder the
      // user made) gives way to the release's file.
      if (fs::is_directory(fs::symlink_status(destination, ec))) (void)platform::remove_tree(destination);
      fs::rename(temporary, destination, ec);
      if (ec) {
        fs::remove(temporary, ec);
        return fail("Kopieren von " + file.path, Error(os_error_text(ec)));
      }
    }
  }
  return {};
}

}  // namespace ludorin

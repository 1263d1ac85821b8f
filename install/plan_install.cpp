/*
 * Works out what an install still has to fetch and packs it into a request. Planning checks the id
 * and the builds first, because their paths and digests later become file names, then picks one
 * build and compares its files with what the current version holds. What is missing ends up as
 * whole files or as single chunks in one fetch list, with an assembly for each file put together
 * from chunks. The counters work on that finished request, while the check for an installed
 * version reads the index from disk again.
 */
#include "install/plan_install.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/saturating.h"
#include "install/chunk_plan.h"
#include "install/installed_index.h"
#include "core/hex.h"
#include "platform/utf8_path.h"
#include "server/release_id.h"
#include "server/safe_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// The chunks become objects to fetch and the file is assembled from them:
// each must name an object and all together the file.
bool chunks_add_up(const FileEntry& file) {
  if (file.chunks.empty()) return true;
  std::uint64_t sum = 0;
  for (const Chunk& chunk : file.chunks) {
    if (!is_sha256_text(chunk.sha256) || chunk.size == 0) return false;
    // Sizes that wrap could pass for a small file: 2^64 - 1 and 11 would add up to 10.
    if (__builtin_add_overflow(sum, chunk.size, &sum)) return false;
  }
  return sum == file.size;
}

// The files still to fetch: each content once, left out where the current
// version holds it whole, and for a chunked file only the chunks the
// current version does not hold somewhere.
struct Fetches {
  std::vector<FileEntry> list;
  std::vector<FileAssembly> assemblies;
};
// The set of taken digests starts with the current version's whole files and grows with each
// object listed, file or chunk. Assembled files are kept in a set of their own because their
// content never arrives as an object: a chunk with the same digest must still be listed.
Fetches plan_fetches(const PlatformBuild& build, const Release& release, CurrentContent& current) {
  Fetches out;
  std::set<std::string> taken = current.whole_files();
  std::set<std::string> assembled;
  for (const FileEntry& file : build.files) {
    // A file whose digest was already listed as a chunk needs no entry of its own, since the
    // installer looks in the job folder by digest first.
    if (taken.contains(file.sha256) || assembled.contains(file.sha256)) continue;
    auto assembly = current.assembly(file, release.chunking);
    if (!assembly) {
      taken.insert(file.sha256);
      out.list.push_back(file);
      continue;
    }
    assembled.insert(file.sha256);
    // For chunks A, B, A where the current version holds only B and A is not yet taken, A is
    // listed once: the second insert fails.
    for (std::size_t i = 0; i < file.chunks.size(); ++i)
      if (!assembly->local[i] && taken.insert(file.chunks[i].sha256).second) out.list.push_back(chunk_entry(file, i));
    out.assemblies.push_back(std::move(*assembly));
  }
  return out;
}

Status validate_build(const PlatformBuild& build) {
  if (auto exe = safe_relative_path(build.exe); !exe) return fail(exe.error());
  for (const FileEntry& file : build.files) {
    if (auto path = safe_relative_path(file.path); !path) return fail(path.error());
    if (!is_sha256_text(file.sha256)) return fail("Ungültiger Hash für " + file.path);
    if (!chunks_add_up(file)) return fail("Ungültige Teilliste für " + file.path);
  }
  return {};
}

}  // namespace

std::uint64_t InstallRequest::fetch_bytes() const {
  std::uint64_t total = 0;
  for (const FileEntry& file : fetch_list) total = saturating_add(total, file.size);
  return total;
}

// Entries with the digest of a build file count as whole files; other chunks count through their
// assembly. One whole file and three missing chunks of another make four entries but a count of
// two.
std::size_t InstallRequest::files_to_fetch() const {
  std::set<std::string> whole;
  if (const auto build = release.platforms.find(platform); build != release.platforms.end())
    for (const FileEntry& file : build->second.files) whole.insert(file.sha256);
  std::size_t count = 0;
  for (const FileEntry& entry : fetch_list)
    if (whole.contains(entry.sha256)) ++count;
  // A missing chunk shared by two assemblies is listed once, yet both files count.
  for (const FileAssembly& assembly : assemblies)
    if (std::any_of(assembly.local.begin(), assembly.local.end(), [](const auto& range) { return !range; })) ++count;
  return count;
}

std::vector<std::string_view> runnable_platforms(platform::Os os) {
  const std::string_view windows = platform::os_key(platform::Os::Windows);
  if (os == platform::Os::Windows) return {windows};
  return {platform::os_key(platform::Os::Linux), windows};
}

Result<InstallRequest> plan_install(const fs::path& install_dir, const std::string& server_text,
                                    const Release& release, bool keep_previous, platform::Os os) {
  // The id becomes a folder name below the install folder.
  if (auto id = check_release_id(release.id); !id) return fail(id.error());
  // An invalid build for another platform rejects the release too.
  for (const auto& [key, build] : release.platforms)
    if (auto valid = validate_build(build); !valid) return fail(valid.error());

  const PlatformBuild* build = nullptr;
  std::string platform;
  // The first match wins, so Linux takes the windows build only when the release has no linux one.
  for (const std::string_view key : runnable_platforms(os)) {
    if (auto it = release.platforms.find(std::string(key)); it != release.platforms.end()) {
      build = &it->second;
      platform = key;
      break;
    }
  }
  if (build == nullptr) return fail(std::string("Kein Build für dieses Betriebssystem auf dem Server"));

  CurrentContent current(platform::join_utf8(install_dir, release.id));
  Fetches fetches = plan_fetches(*build, release, current);

  InstallRequest request;
  request.server_text = server_text;
  request.release = release;
  request.platform = std::move(platform);
  request.fetch_list = std::move(fetches.list);
  request.assemblies = std::move(fetches.assemblies);
  request.install_dir = install_dir;
  request.server = parse_server_address(server_text);
  request.keep_previous = keep_previous;
  return request;
}

// Compares the whole build as well as the version, so a release published again under the same
// version with a different build counts as new. Only the index is consulted, not the installed
// files themselves.
bool already_installed(const InstallRequest& request) {
  const auto index = read_installed_index(platform::join_utf8(request.install_dir, request.release.id));
  if (!index || index->version != request.release.version || index->platform != request.platform) return false;
  const auto build = request.release.platforms.find(request.platform);
  return build != request.release.platforms.end() && index->build == build->second;
}

}  // namespace ludorin

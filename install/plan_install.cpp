/*
 * Decides what an installation still has to download. plan_install() checks the id and all builds
 * of the release before it looks at the disk, picks the first platform key the system can run, and
 * subtracts the digests found in the installed version from the build's files. The request it
 * returns carries release, folder and remaining fetch list together. already_installed() takes
 * such a request and compares it with the index on disk.
 */
#include "install/plan_install.h"

#include <set>
#include <system_error>

#include "core/saturating.h"
#include "install/installed_index.h"
#include "core/hex.h"
#include "platform/utf8_path.h"
#include "server/release_id.h"
#include "server/safe_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// Digests are checked along with paths because both become file names: repair_release() looks for
// an object in the job folder under its digest.
Status validate_build(const PlatformBuild& build) {
  if (auto exe = safe_relative_path(build.exe); !exe) return fail(exe.error());
  for (const FileEntry& file : build.files) {
    if (auto path = safe_relative_path(file.path); !path) return fail(path.error());
    if (!is_sha256_text(file.sha256)) return fail("Ungültiger Hash für " + file.path);
  }
  return {};
}

// Digests of the files the current version holds, as its index names them.
std::set<std::string> present_content(const fs::path& current) {
  std::set<std::string> present;
  const auto index = read_installed_index(current);
  // Without a readable index nothing counts as present, so the whole build is fetched.
  if (!index) return present;
  for (const FileEntry& file : index->build.files) {
    auto rel = safe_relative_path(file.path);
    std::error_code ec;
    // Tests only that a regular file is there, not what it contains. A file changed on disk
    // therefore still counts as present here; the mismatch shows when install_release() hashes it
    // while copying.
    if (rel && fs::is_regular_file(current / *rel, ec)) present.insert(file.sha256);
  }
  return present;
}

}  // namespace

std::uint64_t InstallRequest::fetch_bytes() const {
  std::uint64_t total = 0;
  for (const FileEntry& file : fetch_list) total = saturating_add(total, file.size);
  return total;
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
  for (const auto& [key, build] : release.platforms)
    if (auto valid = validate_build(build); !valid) return fail(valid.error());

  const PlatformBuild* build = nullptr;
  std::string platform;
  for (const std::string_view key : runnable_platforms(os)) {
    if (auto it = release.platforms.find(std::string(key)); it != release.platforms.end()) {
      // Points into the caller's release, which outlives this call.
      build = &it->second;
      platform = key;
      break;
    }
  }
  if (build == nullptr) return fail(std::string("Kein Build für dieses Betriebssystem auf dem Server"));

  std::set<std::string> taken = present_content(platform::join_utf8(install_dir, release.id));
  std::vector<FileEntry> fetch_list;
  // The insert fails both for content already installed and for a digest listed earlier. With B
  // installed, files with the digests A, B, A leave just the first A to fetch.
  for (const FileEntry& file : build->files)
    if (taken.insert(file.sha256).second) fetch_list.push_back(file);

  InstallRequest request;
  request.server_text = server_text;
  request.release = release;
  request.platform = std::move(platform);
  request.fetch_list = std::move(fetch_list);
  request.install_dir = install_dir;
  request.server = parse_server_address(server_text);
  request.keep_previous = keep_previous;
  return request;
}

bool already_installed(const InstallRequest& request) {
  const auto index = read_installed_index(platform::join_utf8(request.install_dir, request.release.id));
  if (!index || index->version != request.release.version || index->platform != request.platform) return false;
  const auto build = request.release.platforms.find(request.platform);
  // Equal version and platform do not settle it; the file lists have to agree too. The files
  // themselves are not read.
  return build != request.release.platforms.end() && index->build == build->second;
}

}  // namespace ludorin

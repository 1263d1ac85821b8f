/*
 * Derives the paths inside a job folder and checks or clears what stands at them. Decisions rest
 * on the kind platform::path_kind reports, so an entry of the wrong kind is removed rather than
 * used. An idle folder goes in two steps: its tree while the lock is held, then the folder itself,
 * if it is still there, after the release.
 */
#include "download/object_store.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/saturating.h"
#include "platform/file_lock.h"
#include "platform/path_kind.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

fs::path job_folder(const fs::path& downloads_dir, std::string_view id) {
  return platform::join_utf8(downloads_dir, id);
}

fs::path object_path(const fs::path& job_folder, const FileEntry& entry) { return job_folder / entry.sha256; }

fs::path partial_path(const fs::path& job_folder, const FileEntry& entry) {
  return job_folder / (entry.sha256 + ".part");
}

fs::path job_lock_path(const fs::path& job_folder) { return job_folder / "lock"; }

Status make_job_folder(const fs::path& job_folder) {
  auto kind = platform::path_kind(job_folder);
  if (!kind) return fail(platform::utf8_text(job_folder) + ": " + kind.error().text());
  if (*kind == platform::PathKind::Dir) return {};
  if (*kind != platform::PathKind::Missing)
    if (auto removed = platform::remove_tree(job_folder); !removed) return removed;
  std::error_code ec;
  fs::create_directories(job_folder, ec);
  if (ec) return fail(platform::utf8_text(job_folder) + ": " + os_error_text(ec));
  return {};
}

Status clear_foreign_entry(const fs::path& path) {
  auto kind = platform::path_kind(path);
  if (!kind) return fail(platform::utf8_text(path) + ": " + kind.error().text());
  if (*kind == platform::PathKind::Missing || *kind == platform::PathKind::File) return {};
  return platform::remove_tree(path);
}

bool holds_file(const fs::path& path) {
  auto kind = platform::path_kind(path);
  // A lookup that fails counts as no file.
  return kind && *kind == platform::PathKind::File;
}

std::uint64_t present_bytes(const std::vector<FileEntry>& files, const fs::path& job_folder) {
  std::uint64_t total = 0;
  for (const FileEntry& entry : files) {
    if (holds_file(object_path(job_folder, entry))) {
      total = saturating_add(total, entry.size);
      // The partial file is not looked at once the object exists, so the entry cannot count twice.
      continue;
    }
    const fs::path partial = partial_path(job_folder, entry);
    std::error_code ec;
    const std::uint64_t length = holds_file(partial) ? fs::file_size(partial, ec) : 0;
    // A partial of 120 bytes for a 100-byte object adds 100. When file_size fails it returns the
    // largest value, which the min would turn into the full entry.size; testing ec keeps that
    // entry out.
    if (!ec) total = saturating_add(total, std::min(length, entry.size));
  }
  return total;
}

void remove_job_folder(const fs::path& job_folder) { (void)platform::remove_tree(job_folder); }

void remove_released_job_folder(const fs::path& job_folder) {
  std::error_code ec;
  fs::remove(job_folder, ec);  // only an empty folder
}

void remove_idle_job_folder(const fs::path& job_folder) {
  auto kind = platform::path_kind(job_folder);
  if (!kind || *kind == platform::PathKind::Missing) return;
  if (*kind != platform::PathKind::Dir) {
    (void)platform::remove_tree(job_folder);  // nothing this program made
    return;
  }
  auto lock = platform::FileLock::try_lock(job_lock_path(job_folder));
  // Either the lock could not be tried or someone else holds it; the folder stays in both cases.
  if (!lock || !*lock) return;
  remove_job_folder(job_folder);
  // Must follow the removal above, which needs the lock held.
  lock->reset();
  remove_released_job_folder(job_folder);
}

}  // namespace ludorin

/*
 * Collects finished partial files under a mutex while transfers run, then flushes them together
 * and renames each to its object name. publish() takes the whole map out first, so the disk work
 * runs without the lock.
 */
#include "download/object_batch.h"

#include <system_error>
#include <utility>

#include "download/object_store.h"
#include "platform/flush_files.h"
#include "platform/rename_path.h"

namespace ludorin {

namespace fs = std::filesystem;

ObjectBatch::ObjectBatch(fs::path job_folder, Flusher flush)
    : job_folder_(std::move(job_folder)), flush_(flush ? std::move(flush) : Flusher(platform::flush_files)) {}

void ObjectBatch::add(const FileEntry& entry) {
  std::lock_guard lock(mutex_);
  // emplace keeps the first entry when a digest is added twice, so a duplicate is flushed and
  // renamed once.
  entries_.emplace(entry.sha256, entry);
}

bool ObjectBatch::holds(const FileEntry& entry) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(entry.sha256);
}

bool ObjectBatch::empty() const {
  std::lock_guard lock(mutex_);
  return entries_.empty();
}

Status ObjectBatch::publish() {
  std::map<std::string, FileEntry> entries;
  {
    std::lock_guard lock(mutex_);
    entries = std::exchange(entries_, {});
  }
  if (entries.empty()) return {};
  std::vector<fs::path> partials;
  for (const auto& [digest, entry] : entries) partials.push_back(partial_path(job_folder_, entry));
  if (auto flushed = flush_(partials); !flushed) return flushed;
  for (const auto& [digest, entry] : entries) {
    std::error_code ec;
    platform::rename_path(partial_path(job_folder_, entry), object_path(job_folder_, entry), ec);
    // The first failed rename ends the loop: objects renamed before it keep their final names.
    if (ec) return fail(os_error_text(ec));
  }
  return {};
}

}  // namespace ludorin

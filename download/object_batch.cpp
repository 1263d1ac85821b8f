#include "download/object_batch.h"

#include <system_error>
#include <utility>

#include "download/object_store.h"
#include "platform/file_copy.h"
#include "platform/rename_path.h"

namespace ludorin {

namespace fs = std::filesystem;

void ObjectBatch::add(const FileEntry& entry) {
  std::lock_guard lock(mutex_);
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
  if (auto synced = platform::sync_file_system(job_folder_); !synced) return synced;
  for (const auto& [digest, entry] : entries) {
    std::error_code ec;
    platform::rename_path(partial_path(job_folder_, entry), object_path(job_folder_, entry), ec);
    if (ec) return fail(os_error_text(ec));
  }
  return {};
}

}  // namespace ludorin

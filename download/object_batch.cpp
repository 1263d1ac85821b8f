#include "download/object_batch.h"

#include <system_error>
#include <utility>

#include "download/object_store.h"
#include "platform/flush_files.h"
#include "platform/rename_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {
// A few flushes in flight let the file system commit them together.
constexpr std::size_t kFlushesAtOnce = 4;
}  // namespace

ObjectBatch::ObjectBatch(fs::path job_folder, Flusher flush)
    : job_folder_(std::move(job_folder)),
      flush_(flush ? std::move(flush) : Flusher(platform::flush_files)),
      flushing_(kFlushesAtOnce, [this](const fs::path& partial) { return flush_({partial}); }) {}

void ObjectBatch::add(const FileEntry& entry) {
  if (entries_.emplace(entry.sha256, entry).second) flushing_.add(partial_path(job_folder_, entry));
}

Status ObjectBatch::publish() {
  if (entries_.empty()) return {};
  const auto entries = std::exchange(entries_, {});
  if (auto flushed = flushing_.wait(); !flushed) return flushed;
  for (const auto& [digest, entry] : entries) {
    std::error_code ec;
    platform::rename_path(partial_path(job_folder_, entry), object_path(job_folder_, entry), ec);
    if (ec) return fail(os_error_text(ec));
  }
  return {};
}

}  // namespace ludorin

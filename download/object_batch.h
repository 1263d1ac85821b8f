#pragma once
// Verified objects that still carry their partial name. A complete,
// verified "{sha256}.part" is as good as the object (the next run re-hashes
// it without asking the server), so renaming can wait until a whole batch
// of them is flushed at once.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "server/release.h"

namespace ludorin {

class ObjectBatch {
 public:
  // Makes the given files' content durable; platform::flush_files unless a
  // test watches.
  using Flusher = std::function<Status(const std::vector<std::filesystem::path>&)>;

  explicit ObjectBatch(std::filesystem::path job_folder, Flusher flush = {});

  // The entry's partial file is complete and matches its digest. Safe
  // from the parallel transfers of one job.
  void add(const FileEntry& entry);
  bool holds(const FileEntry& entry) const;
  bool empty() const;

  // Flushes the batch's partial files, then gives every object its final
  // name, so none becomes visible before its bytes are stored. The
  // batch is empty afterwards, also after a failure: what was not renamed
  // stays a complete partial file. Called once no transfer adds any more.
  Status publish();

 private:
  std::filesystem::path job_folder_;
  Flusher flush_;
  mutable std::mutex mutex_;
  std::map<std::string, FileEntry> entries_;  // by digest
};

}  // namespace ludorin

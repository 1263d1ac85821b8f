#pragma once
// Verified objects that still carry their partial name. A complete,
// verified "{sha256}.part" is as good as the object (the next run re-hashes
// it without asking the server), so renaming can wait for one flush of the
// whole file system instead of one per object.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/error.h"
#include "server/release.h"

namespace ludorin {

class ObjectBatch {
 public:
  explicit ObjectBatch(std::filesystem::path job_folder) : job_folder_(std::move(job_folder)) {}

  // The entry's partial file is complete and matches its digest. Safe
  // from the parallel transfers of one job.
  void add(const FileEntry& entry);
  bool holds(const FileEntry& entry) const;
  bool empty() const;

  // Flushes the job folder's file system once, then gives every object its
  // final name, so none becomes visible before its bytes are stored. The
  // batch is empty afterwards, also after a failure: what was not renamed
  // stays a complete partial file. Called once no transfer adds any more.
  Status publish();

 private:
  std::filesystem::path job_folder_;
  mutable std::mutex mutex_;
  std::map<std::string, FileEntry> entries_;  // by digest
};

}  // namespace ludorin

#pragma once
// What must be on stable storage before a staging folder takes the current
// version's place: a power cut after the rename must find every byte of
// the new version, not only its names. Only what the install wrote is
// flushed, never the whole file system.

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "platform/error.h"

namespace ludorin {

struct StagingFlushSet {
  // Every regular file below the staging folder.
  std::vector<std::filesystem::path> files;
  // Every folder below it and the staging folder itself, each after the
  // folders inside it.
  std::vector<std::filesystem::path> folders;
};

// Links are neither followed nor flushed; folders that cannot be read are
// skipped (the install made them all, so there are none). Files named in
// `durable` (hard links to objects flushed before) need no flush of their
// content; their folders are flushed all the same.
StagingFlushSet staging_flush_set(const std::filesystem::path& staging,
                                  const std::set<std::filesystem::path>& durable = {});

struct StagingFlushers {
  std::function<Status(const std::vector<std::filesystem::path>&)> files;
  std::function<Status(const std::vector<std::filesystem::path>&)> folders;
};

// The files' content first, then the folders' entries; the platform's batch
// flushes unless a test watches.
Status flush_staging_folder(const std::filesystem::path& staging, const std::set<std::filesystem::path>& durable = {},
                            const StagingFlushers& flushers = {});

}  // namespace ludorin

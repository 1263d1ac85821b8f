/*
 * Gathers the paths of a staging folder in one recursive walk, then hands them to two flushes,
 * files first and folders only if that succeeded.
 */
#include "install/staging_flush.h"

#include "platform/dir_walk.h"
#include "platform/flush_files.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

void collect(const platform::DirHandle& dir, const fs::path& path, const std::set<fs::path>& durable,
             StagingFlushSet& set) {
  if (auto entries = dir.entries()) {
    for (const platform::DirEntry& entry : *entries) {
      if (entry.kind == platform::DirEntry::Kind::File) {
        fs::path file = platform::join_utf8(path, entry.name);
        // The lookup compares whole paths, so an entry of `durable` has to start with `staging` as
        // passed in; a path relative to it matches nothing and its file is flushed again.
        if (!durable.contains(file)) set.files.push_back(std::move(file));
      } else if (entry.kind == platform::DirEntry::Kind::Dir) {
        if (auto child = dir.open_child(entry.name))
          collect(*child, platform::join_utf8(path, entry.name), durable, set);
      }
    }
  }
  // Added after the recursion, so for "s/a/b" the order is "s/a/b", "s/a", "s". A folder whose
  // entries could not be listed is still added.
  set.folders.push_back(path);
}

}  // namespace

StagingFlushSet staging_flush_set(const fs::path& staging, const std::set<fs::path>& durable) {
  StagingFlushSet set;
  if (auto root = platform::DirHandle::open(staging)) collect(*root, staging, durable, set);
  return set;
}

Status flush_staging_folder(const fs::path& staging, const std::set<fs::path>& durable,
                            const StagingFlushers& flushers) {
  const StagingFlushSet set = staging_flush_set(staging, durable);
  // A folder's entry names a file; the name is no use before its bytes.
  if (auto flushed = flushers.files ? flushers.files(set.files) : platform::flush_files(set.files); !flushed)
    return flushed;
  return flushers.folders ? flushers.folders(set.folders) : platform::flush_folders(set.folders);
}

}  // namespace ludorin

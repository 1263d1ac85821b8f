#pragma once
// "queue.json" in the data directory: the download queue's unfinished jobs,
// so that closing or a crash loses none. A job is kept by what it is for
// (server, id, version, install folder), not by its fetch list: it is
// planned again when it runs, against what the server and the disk hold
// then.
//
// The window and ludorin-tool both keep their jobs here. Each process
// rewrites only the records of the ids it owns, under a lock file, so
// neither drops what the other wrote.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/disregarded_file.h"
#include "platform/error.h"
#include "core/paths.h"

namespace ludorin {

// Waiting also stands for a job that was running: it continues by itself.
enum class QueuedState { Waiting, Paused, Failed };

struct QueuedJob {
  std::string id;
  std::string name;     // the release's name
  std::string version;  // the release's version the job was queued for
  std::string server;   // the server text, as configured
  std::string install_dir;  // UTF-8
  bool keep_previous = false;
  QueuedState state = QueuedState::Waiting;
  std::string error;  // Failed: the whole error chain
  bool operator==(const QueuedJob&) const = default;
};

Result<std::vector<QueuedJob>> parse_queue(std::string_view text);
// Indented JSON: {"jobs": [...]}; "error" only for failed jobs.
std::string render_queue(const std::vector<QueuedJob>& jobs);

// The file's jobs in order. Missing gives none; an unusable file gives none
// and is remembered, so the next write keeps it as "queue.json.broken".
Loaded<std::vector<QueuedJob>> read_queue(const DataDir& dir);

// Replaces the records of `owned` ids with `own` (in that order, where the
// first of them stood) and keeps every other record as it is.
std::vector<QueuedJob> merge_queue(const std::vector<QueuedJob>& on_disk, const std::set<std::string>& owned,
                                   const std::vector<QueuedJob>& own);

// merge_queue against the file, read and written under the queue lock.
Status write_queue(const DataDir& dir, const std::set<std::string>& owned, const std::vector<QueuedJob>& own);

}  // namespace ludorin

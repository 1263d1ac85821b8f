/*
 * Stores the download queue as one JSON object around a list of jobs, in a file that several
 * writers share. Reading runs the text through nested record readers that fill the jobs in place.
 * Writing takes the queue lock, reads the file again, swaps the caller's jobs into that list and
 * replaces the file atomically. A file that cannot be read or parsed is marked as disregarded, and
 * a write goes through preserve() before replacing it.
 */
#include "download/queue_file.h"

#include <optional>

#include <system_error>

#include "core/atomic_file.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/read_file.h"
#include "platform/file_lock.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace {

// Serves both directions: render_queue writes these words and QueuedStateReader compares against
// them. Changing one makes existing files that contain it fail to parse.
constexpr std::string_view state_key(QueuedState s) {
  switch (s) {
    case QueuedState::Waiting: return "waiting";
    case QueuedState::Paused: return "paused";
    case QueuedState::Failed: return "failed";
  }
  return "waiting";
}

class QueuedStateReader final : public json::Sink {
 public:
  // Has to run before scalar(), which writes through target_ without testing it for null.
  QueuedStateReader& into(QueuedState& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a string"; }
  Status scalar(const json::Scalar& value) override {
    if (value.kind != json::Scalar::Kind::String) return Sink::scalar(value);
    for (QueuedState s : {QueuedState::Waiting, QueuedState::Paused, QueuedState::Failed}) {
      // The match is exact, so "Paused" is refused as an unknown variant.
      if (value.text == state_key(s)) {
        *target_ = s;
        return {};
      }
    }
    return fail("unknown variant `" + json::excerpt(value.text) + "`, expected `waiting`, `paused` or `failed`");
  }

 private:
  QueuedState* target_ = nullptr;
};

class QueuedJobReader final : public json::RecordReader<QueuedJob, QueuedJobReader> {
 public:
  QueuedJobReader() : RecordReader("struct QueuedJob", fields()) {}

 private:
  static Fields fields() {
    using S = QueuedJobReader;
    using J = QueuedJob;
    // The keys must stay in step with render_queue. "error" alone is marked false, because it is
    // written just for failed jobs.
    static constexpr Field kFields[] = {
        {"id", true, bind<&S::text_, &J::id>},
        {"name", true, bind<&S::text_, &J::name>},
        {"version", true, bind<&S::text_, &J::version>},
        {"server", true, bind<&S::text_, &J::server>},
        {"install_dir", true, bind<&S::text_, &J::install_dir>},
        {"keep_previous", true, bind<&S::flag_, &J::keep_previous>},
        {"state", true, bind<&S::state_, &J::state>},
        {"error", false, bind<&S::text_, &J::error>},
    };
    return kFields;
  }
  // One reader serves the text fields in turn; the table pairs it with a different member for each
  // key.
  json::StringReader text_;
  json::BoolReader flag_;
  QueuedStateReader state_;
};

class QueueReader final : public json::RecordReader<std::vector<QueuedJob>, QueueReader> {
 public:
  QueueReader() : RecordReader("struct Queue", fields()) {}

 private:
  // The file is one object around the list.
  static Fields fields() {
    static constexpr Field kFields[] = {
        {"jobs", true, [](QueueReader& s, std::vector<QueuedJob>& jobs) -> json::Sink& { return s.jobs_.into(jobs); }},
    };
    return kFields;
  }
  json::ArrayReader<QueuedJob, QueuedJobReader> jobs_;
};

Result<std::vector<QueuedJob>> read_queue_file(const DataDir& dir) {
  std::error_code ec;
  // A missing file is an empty queue, not an error. symlink_status does not follow links, so a
  // dangling link counts as existing and goes on to read_file instead of passing for an empty
  // queue.
  if (!std::filesystem::exists(std::filesystem::symlink_status(dir.queue_path(), ec))) return {};
  auto bytes = read_file(dir.queue_path());
  if (!bytes) return fail(bytes.error());
  return parse_queue(*bytes);
}

}  // namespace

Result<std::vector<QueuedJob>> parse_queue(std::string_view text) {
  std::vector<QueuedJob> jobs;
  QueueReader reader;
  if (auto read = json::read(text, reader.into(jobs)); !read) return fail(read.error());
  // Only failed jobs carry an error; whatever else says one is dropped, so
  // that what is read is what would be written.
  for (QueuedJob& job : jobs)
    if (job.state != QueuedState::Failed) job.error.clear();
  return jobs;
}

std::string render_queue(const std::vector<QueuedJob>& jobs) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object().key("jobs").begin_array();
  for (const QueuedJob& job : jobs) {
    w.begin_object();
    w.field("id", job.id).field("name", job.name).field("version", job.version).field("server", job.server);
    w.field("install_dir", job.install_dir).field("keep_previous", job.keep_previous);
    w.field("state", state_key(job.state));
    if (job.state == QueuedState::Failed) w.field("error", job.error);
    w.end_object();
  }
  w.end_array().end_object();
  return w.text();
}

Loaded<std::vector<QueuedJob>> read_queue(const DataDir& dir) {
  // Under the lock as the writers: on Windows a reader that holds the file
  // open makes a writer's replacing rename fail.
  std::optional<platform::FileLock> lock;
  std::error_code ec;
  // Reading does not create the root folder, so before the first write there is no place for a
  // lock file. Failing to get the lock is not an error here either: the read goes ahead without
  // it.
  if (std::filesystem::is_directory(dir.root(), ec))
    if (auto taken = platform::FileLock::lock(dir.queue_lock_path())) lock.emplace(std::move(*taken));
  auto jobs = read_queue_file(dir);
  if (!jobs) {
    dir.disregarded_queue().mark();
    return {{}, std::move(jobs.error())};
  }
  return {std::move(*jobs)};
}

// Replaces the jobs whose ids are in `owned` with `own`, at the position of the first one found.
// With A, B, C, D on disk, `owned` holding B and D, and `own` holding just D, the result is A, D,
// C: B is dropped because its owner no longer lists it.
std::vector<QueuedJob> merge_queue(const std::vector<QueuedJob>& on_disk, const std::set<std::string>& owned,
                                   const std::vector<QueuedJob>& own) {
  std::vector<QueuedJob> out;
  bool placed = false;
  for (const QueuedJob& job : on_disk) {
    if (!owned.contains(job.id)) {
      out.push_back(job);
    } else if (!placed) {
      out.insert(out.end(), own.begin(), own.end());
      placed = true;
    }
  }
  // No owned id was on disk, as with newly added jobs, so they go to the end.
  if (!placed) out.insert(out.end(), own.begin(), own.end());
  return out;
}

Status write_queue(const DataDir& dir, const std::set<std::string>& owned, const std::vector<QueuedJob>& own) {
  std::error_code ec;
  std::filesystem::create_directories(dir.root(), ec);
  auto lock = platform::FileLock::lock(dir.queue_lock_path());
  if (!lock) return fail(platform::utf8_text(dir.queue_lock_path()) + ": " + lock.error().text());
  // Read again under the lock, so jobs other writers stored since the caller's last read survive
  // the merge.
  auto on_disk = read_queue_file(dir);
  if (!on_disk) dir.disregarded_queue().mark();
  // Has to come before the atomic write, which replaces the file. If this fails, nothing is
  // written. After an unreadable file the merge starts from an empty list, leaving `own` as the
  // whole queue.
  if (auto kept = dir.disregarded_queue().preserve(dir.queue_path()); !kept) return kept;
  const auto jobs = merge_queue(on_disk ? *on_disk : std::vector<QueuedJob>{}, owned, own);
  return write_file_atomic(dir.queue_path(), render_queue(jobs));
}

}  // namespace ludorin

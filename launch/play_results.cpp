/*
 * Moves the time that watcher processes report into the shared state, and waits for those watchers
 * to finish. A following thread waits for its watcher, settles the folder and then releases the
 * entry's id. Three locks divide the work: "settle.lock" admits one settler at a time, a run's own
 * lock file shows whether its watcher lives, and the state's lock guards the statistics together
 * with the names already counted.
 */
#include "launch/play_results.h"

#include <algorithm>
#include <system_error>

#include "core/read_file.h"
#include "launch/play_record.h"
#include "launch/play_watch.h"
#include "platform/file_lock.h"
#include "platform/system.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// Names of the records in the folder, and of lock files left without one.
struct Listing {
  std::vector<std::string> records;
  std::vector<std::string> orphan_locks;
};

Listing list_plays(const fs::path& folder) {
  Listing out;
  std::vector<std::string> locks;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The stem test also passes over "settle.lock" and broken records: "play-1-2.json.broken" has
    // the stem "play-1-2.json", whose dot is no digit.
    const auto stem = platform::exact_utf8_text(it->path().stem());
    if (!stem || !is_play_name(*stem)) continue;
    if (it->path().extension() == ".json") out.records.push_back(*stem);
    if (it->path().extension() == ".lock") locks.push_back(*stem);
  }
  // The binary search below needs sorted names.
  std::sort(out.records.begin(), out.records.end());
  for (const auto& name : locks)
    if (!std::binary_search(out.records.begin(), out.records.end(), name)) out.orphan_locks.push_back(name);
  return out;
}

// Looks up the name and adds the time under one hold of the state's lock. The name joins the same
// state as the time, so a record found again after an interruption is skipped.
void count_once(const DataDir& dir, SharedState& state, const std::string& name, const PlayRecord& record) {
  auto locked = state.lock();
  auto& counted = locked->counted_plays;
  if (std::find(counted.begin(), counted.end(), name) != counted.end()) return;
  // Passes the time of the last report, not the current time, since a run may be settled long
  // after it ended.
  record_exit(*locked, record.id, record.seconds, record.seen_at);
  counted.push_back(name);
  (void)save_state(dir, *locked);
}

// Drops the names whose records are gone: they can never be counted again.
void forget_removed(const DataDir& dir, SharedState& state, const fs::path& folder) {
  auto locked = state.lock();
  auto& counted = locked->counted_plays;
  const auto before = counted.size();
  std::erase_if(counted, [&](const std::string& name) {
    std::error_code ec;
    // A failed check keeps the name: the record may still be there, and forgetting it would let it
    // count twice.
    return !fs::exists(play_record_path(folder, name), ec) && !ec;
  });
  if (counted.size() != before) (void)save_state(dir, *locked);
}

}  // namespace

std::vector<RunningPlay> settle_plays(const DataDir& dir, SharedState& state) {
  const fs::path folder = plays_folder(dir.root());
  std::vector<RunningPlay> running;
  // No watcher has run here: nothing to settle, and nothing to create.
  std::error_code unknown;
  if (!fs::is_directory(folder, unknown)) return running;
  // One settler at a time, thread or process: two that both read a record
  // before either removed it would count it twice.
  auto settling = platform::FileLock::lock(folder / "settle.lock");
  // Without the lock nothing is touched; the records wait for a later call.
  if (!settling) return running;
  const Listing listing = list_plays(folder);
  for (const std::string& name : listing.records) {
    const fs::path path = play_record_path(folder, name);
    auto text = read_file(path);
    if (!text) continue;
    auto record = parse_play_record(*text);
    if (!record) {
      std::error_code ec;
      fs::path broken = path;
      // Under its new name the record is no longer listed, so it is not parsed again. Its lock
      // file then counts as an orphan for the next call.
      fs::rename(path, broken += ".broken", ec);
      continue;
    }
    auto lock = platform::FileLock::try_lock(play_lock_path(folder, name));
    if (!lock) continue;
    // An empty lock means another holder, so the watcher is alive. A record marked ended is
    // counted even then, as its watcher may still be on its way out.
    if (!*lock && !record->ended) {
      running.push_back({record->id, name, record->watcher});
      continue;
    }
    count_once(dir, state, name, *record);
    std::error_code ec;
    fs::remove(path, ec);
    // Released before the removal, because Windows can refuse to delete a file that is still open.
    lock->reset();
    fs::remove(play_lock_path(folder, name), ec);
  }
  // Left by a watcher that could not write its first record, or whose lock
  // file could not go while it was held (Windows).
  for (const std::string& name : listing.orphan_locks) {
    auto lock = platform::FileLock::try_lock(play_lock_path(folder, name));
    // A held lock without a record can belong to a watcher that has yet to write its first one, so
    // it stays.
    if (!lock || !*lock) continue;
    lock->reset();
    std::error_code ec;
    fs::remove(play_lock_path(folder, name), ec);
  }
  // Comes after the removals, so names counted above are dropped in this same call once their
  // records are gone.
  forget_removed(dir, state, folder);
  return running;
}

fs::path watcher_beside(const fs::path& own_executable) {
  return own_executable.parent_path() /
         (platform::kThisOs == platform::Os::Windows ? "ludorin-watch.exe" : "ludorin-watch");
}

Result<platform::Process> start_watcher(const fs::path& watcher, const DataDir& dir, const std::string& id,
                                        const platform::Process& program, const Clock& clock,
                                        std::chrono::milliseconds heartbeat) {
  // Pairs the process id with its start time, so a later process that reuses the id is not
  // mistaken for the program.
  auto identity = platform::process_identity(program.pid());
  if (!identity) return fail(identity.error());
  platform::ProcessRequest request;
  request.program = watcher;
  request.args = watcher_arguments(dir.root(), id, new_play_name(id, program.pid(), clock.unix_seconds()), *identity);
  if (heartbeat != kPlayHeartbeat) {
    request.args.push_back("--heartbeat-ms");
    request.args.push_back(std::to_string(heartbeat.count()));
  }
  request.own_session = true;
  return platform::start_process(request);
}

namespace {

void settle_and_release(PlayFollow& follow) {
  // A second settle finds nothing of this run when the first counted it.
  (void)settle_plays(follow.data_dir, *follow.state);
  // The lock lasts only for this statement, so repaint runs without it.
  follow.running_ids->lock()->erase(follow.id);
  if (follow.repaint) follow.repaint();
}

}  // namespace

void follow_started_play(platform::Process program, platform::Process watcher, PlayFollow follow,
                         std::stop_token stop) {
  auto exited = platform::wait_for_process(program, stop);
  // A successful wait with an empty result means the stop came first. A failed wait goes on as if
  // the process had ended.
  if (exited && !*exited) return;
  // The watcher writes its last report after the program exits, so settling waits for it too.
  auto watched = platform::wait_for_process(watcher, stop);
  if (watched && !*watched) return;
  settle_and_release(follow);
}

void follow_running_play(RunningPlay play, PlayFollow follow, std::stop_token stop) {
  auto watcher = platform::watch_process(play.watcher);
  // A watcher that is already gone, or cannot be watched, leads straight to settling.
  if (watcher && *watcher) {
    for (;;) {
      // After 24 hours without an end or a stop, the loop simply waits again.
      auto end = platform::wait_for_end(**watcher, std::chrono::hours(24), stop);
      if (end && *end == platform::WaitEnd::Stopped) return;
      if (!end || *end == platform::WaitEnd::Ended) break;
    }
  }
  settle_and_release(follow);
}

}  // namespace ludorin

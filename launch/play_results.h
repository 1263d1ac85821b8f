#pragma once
// The window's side of the watchers: starting one beside each program it
// starts, adding what the watchers report to the play statistics, and
// following watchers that a window before this one started. The window
// stays the only writer of "state.json".

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/paths.h"
#include "core/state.h"
#include "launch/play_watch.h"
#include "core/running_ids.h"
#include "platform/process.h"
#include "platform/process_watch.h"

namespace ludorin {

// A watcher found at work: its program still runs.
struct RunningPlay {
  std::string id;
  std::string name;
  platform::ProcessIdentity watcher;
};

// Adds every finished play record to the statistics and removes it: those
// the watcher marked ended, and those whose watcher is gone without that
// (the machine or the watcher stopped: the time up to its last heartbeat).
// A record is counted once, also when this is interrupted between saving
// the state and removing the record. A record that cannot be read is kept
// as "{name}.json.broken". Returns the records whose watcher still runs.
std::vector<RunningPlay> settle_plays(const DataDir& dir, SharedState& state);

// "ludorin-watch" beside the running program (".exe" on Windows).
std::filesystem::path watcher_beside(const std::filesystem::path& own_executable);

// Starts the watcher for `program`, just started for entry `id`, in a
// session of its own so that the terminal's signals miss it.
Result<platform::Process> start_watcher(const std::filesystem::path& watcher, const DataDir& dir,
                                        const std::string& id, const platform::Process& program,
                                        const Clock& clock,
                                        std::chrono::milliseconds heartbeat = kPlayHeartbeat);

// What a following thread reports to: copies and shared handles only.
struct PlayFollow {
  std::string id;
  DataDir data_dir;
  std::shared_ptr<RunningIds> running_ids;
  std::shared_ptr<SharedState> state;
  std::function<void()> repaint;
};

// Body of the window's waiting thread for a program it started with a
// watcher: reaps the program and then the watcher, settles the records and
// only then drops the id from the running set, so "läuft" shows until the
// time is counted. A stop leaves everything to the watcher and the next
// start.
void follow_started_play(platform::Process program, platform::Process watcher, PlayFollow follow,
                         std::stop_token stop);

// The same for a watcher found at work at the start.
void follow_running_play(RunningPlay play, PlayFollow follow, std::stop_token stop);

}  // namespace ludorin

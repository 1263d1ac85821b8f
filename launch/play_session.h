#pragma once
// One run of a started program: the start with its statistics, and the
// waiting thread that records the play time when the program exits.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "core/clock.h"
#include "core/state.h"
#include "launch/launch_plan.h"
#include "core/running_ids.h"
#include "platform/file_lock.h"
#include "platform/process.h"

namespace ludorin {

// Creates the entry's Wine prefix if the plan has one, then starts the
// process. Error: "{exe} konnte nicht gestartet werden" with the system's
// reason as its cause.
Result<platform::Process> start_planned(const LaunchPlan& plan);

// Counts a start (launches, last_played) and saves the state while holding
// its lock; a failed save is ignored, the next save writes it.
void record_start_saved(SharedState& state, const DataDir& dir, const std::string& id, std::uint64_t now);

// Everything the waiting thread owns: copies and shared handles only. The
// clock must live as long as the thread (the real one is process-wide).
struct PlaySession {
  platform::Process process;
  std::string id;
  std::chrono::steady_clock::time_point started;  // read right after the start
  std::shared_ptr<RunningIds> running_ids;
  std::shared_ptr<SharedState> state;
  DataDir data_dir;  // where the state is saved
  std::function<void()> repaint;
  const Clock* clock = nullptr;
  // Held until the wait ends; may be null.
  std::shared_ptr<platform::FileLock> running_mark;
};

// Body of the waiting thread: waits for the exit (a failing wait counts as
// one), removes the id from the running set, adds the whole seconds run and
// the exit time to the statistics, saves, and asks for a repaint. A stop
// ends the wait and changes nothing: the program runs on, and its time is
// not counted because nobody sees it end.
void wait_for_exit(PlaySession session, std::stop_token stop);

}  // namespace ludorin

#pragma once
// The watcher: a small process per started program that waits for it and
// reports its play time in a play record, so the time counts even when the
// window is closed or killed while the program runs. It holds the
// program's running mark for as long as it waits, so other processes
// (ludorin-tool installing an update) see the program run.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "platform/error.h"
#include "platform/process_watch.h"

namespace ludorin {

// How often a running program's record is rewritten: a machine that stops
// loses at most this much play time.
inline constexpr std::chrono::seconds kPlayHeartbeat{30};

struct PlayWatch {
  std::filesystem::path data_dir;
  std::string id;
  std::string name;                   // the record's file name, from the window
  platform::ProcessIdentity program;  // the started program
  platform::ProcessIdentity watcher;  // this process
  std::chrono::milliseconds heartbeat = kPlayHeartbeat;
};

// Waits for the program's end, a heartbeat or a stop; the first of them.
using PlayWaiter = std::function<Result<platform::WaitEnd>(std::chrono::milliseconds)>;

// The watcher's work: takes the record's lock and the running mark, writes
// the record at once, again on every heartbeat with the whole seconds so
// far, and a last time marked ended when the program exits (a failing wait
// counts as an exit). Stopped, it leaves the record as the last heartbeat
// wrote it. The time runs from the watcher's start, right after the
// program's.
Status watch_play(const PlayWatch& watch, const Clock& clock, const PlayWaiter& wait);

// The same, waiting on the real program.
Status watch_play(const PlayWatch& watch);

// How the window starts the watcher "ludorin-watch" for a program it
// started; the arguments the watcher's main reads back.
std::vector<std::string> watcher_arguments(const std::filesystem::path& data_dir, const std::string& id,
                                           const std::string& name, const platform::ProcessIdentity& program);
Result<PlayWatch> parse_watcher_arguments(const std::vector<std::string>& args);

}  // namespace ludorin

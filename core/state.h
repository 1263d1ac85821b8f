#pragma once
// What Ludorin records about its own use, stored as "state.json".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/disregarded_file.h"
#include "platform/error.h"
#include "core/guarded.h"
#include "core/paths.h"

namespace ludorin {

struct PlayStats {
  std::uint64_t seconds = 0;
  std::uint64_t last_played = 0;
  std::uint64_t launches = 0;
  bool operator==(const PlayStats&) const = default;
};

struct DownloadRecord {
  std::string name;
  std::uint64_t bytes = 0;
  double seconds = 0;
  std::uint64_t finished_at = 0;
  bool ok = false;
  // Bytes fetched by the job itself, when `bytes` also counts content that
  // was already in the object store: the average speed uses these.
  std::optional<std::uint64_t> transferred;
  bool cancelled = false;  // stopped by the user rather than failed
  bool operator==(const DownloadRecord&) const = default;
};

inline constexpr std::size_t kHistoryLimit = 200;

struct State {
  std::unordered_map<std::string, PlayStats> play;
  std::uint64_t total_downloaded = 0;
  std::vector<DownloadRecord> history;  // oldest first, at most kHistoryLimit
  // Play records (by file name) whose time is in `play` already but whose
  // file may not be removed yet: a crash between the two never counts a
  // run twice.
  std::vector<std::string> counted_plays;

  bool operator==(const State&) const = default;
};

// The state shared by the UI thread and the workers: one lock, and every
// change is saved while it is held.
using SharedState = Guarded<State>;

// Changes to the state (the caller holds the lock and saves afterwards).
void record_start(State& state, const std::string& id, std::uint64_t now);
void record_exit(State& state, const std::string& id, std::uint64_t elapsed_seconds,
                 std::uint64_t now);
// Appends and drops the oldest records beyond the limit.
void append_history(State& state, DownloadRecord record);

// Reads the data directory's state.json and remembers its text for the
// merge of the next save. Never fails: missing or unusable
// gives an empty state. An unusable file is remembered so the next save
// keeps it as "state.json.broken"; the reason comes with the empty state.
Loaded<State> read_state(const DataDir& dir);
State load_state(const DataDir& dir);

// Parses the text of a state file.
Result<State> parse_state(std::string_view text);

// The exact text save_state writes.
std::string render_state(const State& state);

// What another process changed between `base` (what this process last read
// or wrote) and `disk` (what is there now), added to `state`: play time,
// starts and the downloaded total as counters, history records that are new
// on disk, in the order they finished.
void merge_outside_changes(State& state, const State& base, const State& disk);

// Writes the data directory's state.json under its lock file, after merging
// into `state` what another process wrote since this one last read or wrote
// the file. The caller holds the shared-state lock.
Status save_state(const DataDir& dir, State& state);

}  // namespace ludorin

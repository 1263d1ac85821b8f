/*
 * Turns the play and download records into JSON and back, and reconciles them when several
 * processes write the same file. A load remembers the exact text it read. A save takes the lock
 * file, compares the disk with that text, merges what differs, sets an unusable file aside and
 * then replaces the file. The remembered text lives in the marks that copies of DataDir share, and
 * serves as the common base from which both sides' changes are measured.
 */
#include "core/state.h"

#include <algorithm>

#include "core/atomic_file.h"
#include "core/disregarded_file.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/paths.h"
#include "core/read_file.h"
#include "core/saturating.h"
#include "platform/file_lock.h"
#include "platform/utf8_path.h"

namespace ludorin {

void record_start(State& state, const std::string& id, std::uint64_t now) {
  // An id seen for the first time gets a zeroed entry here, so callers need not register it.
  PlayStats& stats = state.play[id];
  stats.launches = saturating_add(stats.launches, 1);
  stats.last_played = now;
}

void record_exit(State& state, const std::string& id, std::uint64_t elapsed_seconds,
                 std::uint64_t now) {
  PlayStats& stats = state.play[id];
  stats.seconds = saturating_add(stats.seconds, elapsed_seconds);
  stats.last_played = now;
}

void append_history(State& state, DownloadRecord record) {
  state.history.push_back(std::move(record));
  // The oldest records stand at the front, so the surplus is cut there: 203 records with a limit
  // of 200 lose the first three.
  if (state.history.size() > kHistoryLimit)
    state.history.erase(state.history.begin(),
                        state.history.begin() + static_cast<std::ptrdiff_t>(state.history.size() - kHistoryLimit));
}

namespace {

class PlayStatsReader final : public json::RecordReader<PlayStats, PlayStatsReader> {
 public:
  PlayStatsReader() : RecordReader("struct PlayStats", fields()) {}

 private:
  static Fields fields() {
    using S = PlayStatsReader;
    static constexpr Field kFields[] = {
        {"seconds", true, bind<&S::number_, &PlayStats::seconds>},
        {"last_played", true, bind<&S::number_, &PlayStats::last_played>},
        {"launches", true, bind<&S::number_, &PlayStats::launches>},
    };
    return kFields;
  }
  json::U64Reader number_;
};

// Entry id to statistics; a repeated id keeps the last value, as a map does.
class PlayReader final : public json::Sink, public json::ObjectSink {
 public:
  PlayReader& into(std::unordered_map<std::string, PlayStats>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a map"; }
  json::ObjectSink* object() override { return this; }
  Result<json::Sink*> member(std::string_view key) override {
    // The entry is cleared before it is filled, so a repeated id does not mix fields of its
    // earlier value with the new ones. The reference stays valid while later ids are inserted,
    // since an unordered_map keeps its elements in place when it rehashes.
    PlayStats& stats = (*target_)[std::string(key)];
    stats = PlayStats{};
    return &stats_.into(stats);
  }

 private:
  std::unordered_map<std::string, PlayStats>* target_ = nullptr;
  PlayStatsReader stats_;
};

class DownloadRecordReader final : public json::RecordReader<DownloadRecord, DownloadRecordReader> {
 public:
  DownloadRecordReader() : RecordReader("struct DownloadRecord", fields()) {}

 private:
  static Fields fields() {
    using S = DownloadRecordReader;
    using R = DownloadRecord;
    // The two entries with false are the keys that render_state leaves out when they have nothing
    // to add. For "transferred" the optional is given a value first, so that the number has
    // somewhere to go and a stored 0 stays distinct from an absent key.
    static constexpr Field kFields[] = {
        {"name", true, bind<&S::name_, &R::name>},
        {"bytes", true, bind<&S::number_, &R::bytes>},
        {"seconds", true, bind<&S::seconds_, &R::seconds>},
        {"finished_at", true, bind<&S::number_, &R::finished_at>},
        {"ok", true, bind<&S::ok_, &R::ok>},
        {"transferred", false, [](S& s, R& r) -> json::Sink& { return s.number_.into(r.transferred.emplace(0)); }},
        {"cancelled", false, bind<&S::ok_, &R::cancelled>},
    };
    return kFields;
  }
  json::StringReader name_;
  // Serves several keys of one record: it is pointed at another field each time its key comes up.
  json::U64Reader number_;
  json::F64Reader seconds_;
  json::BoolReader ok_;
};

class StateReader final : public json::RecordReader<State, StateReader> {
 public:
  StateReader() : RecordReader("struct State", fields()) {}

 private:
  static Fields fields() {
    using S = StateReader;
    static constexpr Field kFields[] = {
        {"play", false, bind<&S::play_, &State::play>},
        {"total_downloaded", false, bind<&S::total_, &State::total_downloaded>},
        {"history", false, bind<&S::history_, &State::history>},
        {"counted_plays", false, bind<&S::counted_, &State::counted_plays>},
    };
    return kFields;
  }
  PlayReader play_;
  json::StringArrayReader counted_;
  json::U64Reader total_;
  json::ArrayReader<DownloadRecord, DownloadRecordReader> history_;
};

}  // namespace

Result<State> parse_state(std::string_view text) {
  State state;
  StateReader reader;
  // The reader fills the state in place, so a failure may leave it half filled; returning the
  // error drops it whole.
  if (auto read = json::read(text, reader.into(state)); !read) return fail(read.error());
  return state;
}

Loaded<State> read_state(const DataDir& dir) {
  // Under the lock as the writers: on Windows a reader that holds the file
  // open makes a writer's replacing rename fail.
  std::optional<platform::FileLock> lock;
  std::error_code ec;
  // Before the first save there may be no directory to hold the lock file, and reading must not
  // depend on one. If the lock cannot be taken, the read goes ahead without it.
  if (std::filesystem::is_directory(dir.root(), ec))
    if (auto taken = platform::FileLock::lock(dir.state_lock_path())) lock.emplace(std::move(*taken));
  auto bytes = read_file(dir.state_path());
  if (!bytes) return {State{}};
  // Remembered even if it turns out not to parse: a save that finds the same text on disk then
  // skips the merge, and the mark set below takes care of the file.
  dir.remember_state_text(*bytes);
  auto state = parse_state(*bytes);
  if (!state) {
    dir.disregarded_state().mark();
    return {State{}, std::move(state.error())};
  }
  return {std::move(*state)};
}

State load_state(const DataDir& dir) { return read_state(dir).value; }

// The play map has no fixed order, so two equal states may render to different texts. That is why
// save_state compares the disk with the remembered text and not with a fresh rendering.
std::string render_state(const State& state) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  w.key("play").begin_object();
  for (const auto& [id, stats] : state.play) {
    w.key(id).begin_object();
    w.field("seconds", stats.seconds).field("last_played", stats.last_played).field("launches", stats.launches);
    w.end_object();
  }
  w.end_object();
  w.field("total_downloaded", state.total_downloaded);
  w.key("history").begin_array();
  for (const DownloadRecord& r : state.history) {
    w.begin_object();
    w.field("name", r.name).field("bytes", r.bytes).field("seconds", r.seconds);
    w.field("finished_at", r.finished_at).field("ok", r.ok);
    // Only where they say more than the keys above, so most records keep
    // their short form.
    if (r.transferred) w.field("transferred", *r.transferred);
    if (r.cancelled) w.field("cancelled", true);
    w.end_object();
  }
  w.end_array();
  // Only while a play record is on its way out.
  if (!state.counted_plays.empty()) w.field("counted_plays", state.counted_plays);
  w.end_object();
  return w.text();
}

namespace {

// A counter that shrank yields 0 instead of wrapping round: 50 after 30 gives 20, 30 after 50
// gives 0.
std::uint64_t grown_by(std::uint64_t now, std::uint64_t before) { return now > before ? now - before : 0; }

}  // namespace

// Adds the other writer's growth since the base to this process's own. With 100 seconds in the
// base, 160 here and 130 on disk, the disk grew by 30 and the result is 190; taking the larger
// number would lose those 30.
void merge_outside_changes(State& state, const State& base, const State& disk) {
  state.total_downloaded = saturating_add(state.total_downloaded, grown_by(disk.total_downloaded, base.total_downloaded));
  for (const auto& [id, now] : disk.play) {
    const auto was = base.play.find(id);
    // An id the base lacks is measured from zero, so all its time and launches count as new.
    const PlayStats before = was == base.play.end() ? PlayStats{} : was->second;
    // Besides saving work, this keeps the lookup below from creating an entry for an id that the
    // state does not hold and nobody else changed.
    if (now == before) continue;
    PlayStats& mine = state.play[id];
    mine.seconds = saturating_add(mine.seconds, grown_by(now.seconds, before.seconds));
    mine.launches = saturating_add(mine.launches, grown_by(now.launches, before.launches));
    // A point in time, not a counter, so the later one wins.
    mine.last_played = std::max(mine.last_played, now.last_played);
  }
  // Records on disk that the base does not hold, counted as a multiset:
  // two equal records are two downloads.
  std::vector<DownloadRecord> known = base.history;
  bool added = false;
  for (const DownloadRecord& record : disk.history) {
    const auto seen = std::find(known.begin(), known.end(), record);
    if (seen != known.end()) {
      // Each match uses up one known copy. If the base holds a record once and the disk twice, the
      // first is skipped and the second is added.
      known.erase(seen);
      continue;
    }
    state.history.push_back(record);
    added = true;
  }
  if (!added) return;
  // Stable, so among records with equal finish times those already in the state stay ahead of
  // those taken from disk.
  std::stable_sort(state.history.begin(), state.history.end(),
                   [](const DownloadRecord& a, const DownloadRecord& b) { return a.finished_at < b.finished_at; });
  // Trimmed after sorting, so the records that finished earliest go, whichever process wrote them.
  if (state.history.size() > kHistoryLimit)
    state.history.erase(state.history.begin(),
                        state.history.begin() + static_cast<std::ptrdiff_t>(state.history.size() - kHistoryLimit));
}

Status save_state(const DataDir& dir, State& state) {
  const auto path = dir.state_path();
  // A first start has no data directory yet; the lock file goes there.
  std::error_code ec;
  std::filesystem::create_directories(dir.root(), ec);
  if (ec) return fail(platform::utf8_text(dir.root()), Error(os_error_text(ec)));
  // Held from reading the disk to the end of the write, so no process that takes the same lock can
  // slip a save in between and have it overwritten.
  auto lock = platform::FileLock::lock(dir.state_lock_path());
  if (!lock) return fail(platform::utf8_text(dir.state_lock_path()), lock.error());
  if (auto on_disk = read_file(path)) {
    const std::string base_text = dir.last_state_text();
    // Equal text means nothing was written since this process last read or wrote the file, so
    // there is nothing to parse or merge.
    if (*on_disk != base_text) {
      auto disk = parse_state(*on_disk);
      // An unreadable file is kept as ".broken" below; one this process
      // never read has nothing to merge against but the empty state.
      auto base = base_text.empty() ? Result<State>(State{}) : parse_state(base_text);
      if (disk && base) merge_outside_changes(state, *base, *disk);
      if (!disk) dir.disregarded_state().mark();
    }
  }
  // Has to come before the write, which would replace the unusable file. If it cannot be kept, the
  // save stops here and leaves it in place.
  if (auto kept = dir.disregarded_state().preserve(path); !kept) return kept;
  std::string text = render_state(state);
  if (auto written = write_file_atomic(path, text); !written) return written;
  dir.remember_state_text(std::move(text));
  return {};
}

}  // namespace ludorin

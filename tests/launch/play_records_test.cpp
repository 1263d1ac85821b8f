// The watcher's report and the window's settling of it, on a hand-moved
// clock and with the watcher's lock held or let go by the test.
#include <gtest/gtest.h>

#include <deque>

#include "launch/play_record.h"
#include "launch/play_results.h"
#include "launch/play_watch.h"
#include "platform/file_lock.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using platform::WaitEnd;
using namespace std::chrono_literals;

// Gives each test its own data folder, a clock that moves only when told to, and an in-memory
// state that starts empty, so what is in memory and what is on disk can be compared separately.
class PlayRecords : public ::testing::Test {
 protected:
  fs::path folder() const { return plays_folder(data.root()); }
  // After a failed parse the test is marked as failed but goes on with a default record, so
  // callers can compare fields without checking first.
  PlayRecord read(const std::string& name) const {
    auto record = parse_play_record(test::read_text(play_record_path(folder(), name)));
    EXPECT_TRUE(record) << record.error().text();
    return record ? *record : PlayRecord{};
  }
  // The first identity is the watched program and the second the watcher itself; the second one,
  // {8, 2}, is what ends up in the written record.
  PlayWatch watch(const std::string& name = "play-100-7") const {
    return PlayWatch{data.root(), "demo", name, {7, 1}, {8, 2}, 30s};
  }
  // A waiter that moves the clock by `step` per call and answers from the
  // list; each answer is checked against what the watcher wrote before.
  PlayWaiter waiter(std::deque<std::pair<std::chrono::seconds, WaitEnd>> answers) {
    // The closure keeps its own copy of the answers and uses one up per call, hence mutable. The
    // list needs one answer for every wait, since front() on an empty deque is undefined. The
    // clock moves before the answer is returned, so the caller sees the time as already passed.
    return [this, answers](std::chrono::milliseconds timeout) mutable -> Result<WaitEnd> {
      EXPECT_EQ(timeout, 30'000ms);
      auto [step, end] = answers.front();
      answers.pop_front();
      clock.advance(step);
      return end;
    };
  }

  test::TempDir dir;
  const DataDir data{dir / "data"};
  test::FakeClock clock;
  SharedState state;
};

TEST_F(PlayRecords, TheWatcherReportsEveryHeartbeatAndTheEnd) {
  const std::uint64_t t = clock.unix_seconds();
  std::vector<PlayRecord> seen;
  auto inner = waiter({{30s, WaitEnd::Timeout}, {30s, WaitEnd::Timeout}, {15s, WaitEnd::Ended}});
  // The record is read before the inner waiter moves the clock, so seen[i] is what was on disk
  // when wait i began: 0, 30 and 60 seconds. The last 15 seconds appear only in the record read
  // after the return, as 60 + 15 = 75.
  ASSERT_TRUE(watch_play(watch(), clock, [&](std::chrono::milliseconds t) {
    seen.push_back(read("play-100-7"));
    return inner(t);
  }));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (PlayRecord{"demo", {8, 2}, t, 0, t, false}));
  EXPECT_EQ(seen[2].seconds, 60u);
  EXPECT_EQ(read("play-100-7"), (PlayRecord{"demo", {8, 2}, t, 75, t + 75, true}));
}

TEST_F(PlayRecords, AStoppedWatcherLeavesTheLastHeartbeat) {
  // The stop comes 40 seconds in, but the 10 seconds since the last heartbeat are not written, and
  // the record stays open because the program has not ended.
  ASSERT_TRUE(watch_play(watch(), clock, waiter({{30s, WaitEnd::Timeout}, {10s, WaitEnd::Stopped}})));
  EXPECT_EQ(read("play-100-7").seconds, 30u);
  EXPECT_FALSE(read("play-100-7").ended);
}

TEST_F(PlayRecords, TheWatcherHoldsTheRunningMarkWhileItWaits) {
  bool marked = false;
  ASSERT_TRUE(watch_play(watch(), clock, [&](std::chrono::milliseconds) -> Result<WaitEnd> {
    auto probe = platform::FileLock::try_lock(data.running_path() / "demo.lock");
    // A successful call that yields no lock means someone else holds it; a failed call would not
    // prove that, so both parts are checked.
    marked = probe && !*probe;
    return WaitEnd::Ended;
  }));
  EXPECT_TRUE(marked);
  // Once the watch has returned, the same lock can be taken again.
  auto after = platform::FileLock::try_lock(data.running_path() / "demo.lock");
  EXPECT_TRUE(after && *after);
}

TEST_F(PlayRecords, EndedRecordsAreCountedOnceAndRemoved) {
  ASSERT_TRUE(write_play_record(folder(), "play-1-1", {"demo", {1, 1}, 100, 150, 250, true}));
  ASSERT_TRUE(write_play_record(folder(), "play-2-2", {"demo", {2, 2}, 300, 20, 320, true}));
  // The fields are seconds, time last played and launches, so this entry starts with 5 seconds and
  // two launches.
  state.lock()->play["demo"] = {5, 90, 2};
  EXPECT_TRUE(settle_plays(data, state).empty());
  // 5 + 150 + 20 = 175 seconds, and 320 is the later of the two seen_at values, 250 and 320.
  EXPECT_EQ(state.lock()->play["demo"], (PlayStats{175, 320, 2}));  // launches were counted at the start
  // A name is needed in this list only while its record could still be found; with both records
  // removed, the list is empty again.
  EXPECT_TRUE(state.lock()->counted_plays.empty());
  EXPECT_FALSE(fs::exists(play_record_path(folder(), "play-1-1")));
  EXPECT_EQ(load_state(data).play["demo"], (PlayStats{175, 320, 2}));
  // With the records gone, a second settling has nothing to add.
  settle_plays(data, state);
  EXPECT_EQ(state.lock()->play["demo"].seconds, 175u);
}

TEST_F(PlayRecords, ARunningWatcherKeepsItsRecordAndAGoneOneCountsItsLastHeartbeat) {
  ASSERT_TRUE(write_play_record(folder(), "play-1-1", {"demo", {1, 1}, 100, 60, 160, false}));
  ASSERT_TRUE(write_play_record(folder(), "play-2-2", {"zwei", {2, 2}, 100, 90, 190, false}));
  // Holding the record's lock plays the part of a living watcher. The variable must stay alive
  // across the settling, or play-1-1 would count as abandoned too.
  auto held = platform::FileLock::try_lock(play_lock_path(folder(), "play-1-1"));
  ASSERT_TRUE(held && *held);

  const auto running = settle_plays(data, state);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].id, "demo");
  EXPECT_EQ(running[0].watcher, (platform::ProcessIdentity{1, 1}));
  EXPECT_TRUE(fs::exists(play_record_path(folder(), "play-1-1")));
  // Checked with contains, because operator[] would create the very entry that must be missing.
  EXPECT_FALSE(state.lock()->play.contains("demo"));
  // Launches stay 0 because settling adds time only and this test never recorded a start.
  EXPECT_EQ(state.lock()->play["zwei"], (PlayStats{90, 190, 0}));  // the machine stopped at 190
}

// Killed after the state was saved and before the record went: the next
// start removes the record without counting it again.
TEST_F(PlayRecords, ARecordCountedBeforeACrashIsNotCountedAgain) {
  ASSERT_TRUE(write_play_record(folder(), "play-1-1", {"demo", {1, 1}, 100, 150, 250, true}));
  state.lock()->play["demo"] = {150, 250, 1};
  // The first name still has a record on disk and the second has none; settling must drop both
  // from the list.
  state.lock()->counted_plays = {"play-1-1", "play-9-9"};
  settle_plays(data, state);
  EXPECT_EQ(state.lock()->play["demo"], (PlayStats{150, 250, 1}));
  EXPECT_FALSE(fs::exists(play_record_path(folder(), "play-1-1")));
  EXPECT_TRUE(state.lock()->counted_plays.empty());
}

TEST_F(PlayRecords, AnUnreadableRecordIsKeptAsBroken) {
  test::write_text(play_record_path(folder(), "play-1-1"), "{kaputt");
  settle_plays(data, state);
  // The unreadable text survives unchanged under the new name, and no play time is made up from
  // it.
  EXPECT_EQ(test::read_text(folder() / "play-1-1.json.broken"), "{kaputt");
  EXPECT_TRUE(state.lock()->play.empty());
}

TEST_F(PlayRecords, RecordsReadBackAndRefuseWhatTheyCannotUse) {
  const PlayRecord record{"grüße", {4242, 99}, 1, 2, 3, true};
  // The id with non-ASCII letters must survive the trip through the text form unchanged.
  EXPECT_EQ(*parse_play_record(render_play_record(record)), record);
  // Three cases: an object with fields missing, a record with a pid of 0, which the two adjacent
  // literals join to form, and an array in place of an object.
  for (const char* bad : {R"({"id":"a"})", R"({"id":"a","watcher":{"pid":0,"started":1},"started_at":0,)"
                                          R"("seconds":0,"seen_at":0,"ended":true})",
                          "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_play_record(bad));
  }
  // An id with slashes and dots must still give an acceptable name, since the name becomes part of
  // a file path. The refused names below show the shape: exactly two numbers after "play-", with
  // nothing before or behind.
  EXPECT_TRUE(is_play_name(new_play_name("x/../y", 42, 1700)));
  for (const char* bad : {"play-", "play-1-", "play--1", "play-1-2-3", "../play-1-2", "play-1-x"})
    EXPECT_FALSE(is_play_name(bad)) << bad;
}

TEST_F(PlayRecords, WatcherArgumentsReadBack) {
  const auto args = watcher_arguments(data.root(), "demo", "play-5-6", {6, 77});
  auto watch = parse_watcher_arguments(args);
  ASSERT_TRUE(watch) << watch.error().text();
  EXPECT_EQ(watch->data_dir, data.root());
  EXPECT_EQ(watch->id, "demo");
  EXPECT_EQ(watch->program, (platform::ProcessIdentity{6, 77}));
  // No heartbeat is handed to watcher_arguments, so the parsed watch has to come back with the
  // default.
  EXPECT_EQ(watch->heartbeat, kPlayHeartbeat);
  auto bad = args;
  // One argument that climbs out of its folder is enough to have the whole set refused.
  bad[5] = "../x";
  EXPECT_FALSE(parse_watcher_arguments(bad));
}

}  // namespace
}  // namespace ludorin

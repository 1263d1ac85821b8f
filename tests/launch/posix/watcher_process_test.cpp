// The real watcher beside a real program that runs until the test lets it
// end (it blocks reading a FIFO): play time counted when the window is
// gone, once, whoever settles it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "launch/play_record.h"
#include "launch/play_results.h"
#include "core/task_runner.h"
#include "launch/play_session.h"
#include "core/running_mark.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::wait_until;

// Holds one real program, the watcher beside it and the window's side of things: the state and the
// set of running ids. The data folder and the FIFO are derived from the temporary folder, so that
// has to stay declared before them.
class WatcherProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  }
  // The program and its watcher, as the window starts them.
  void start_program() {
    // Opening a FIFO for reading blocks until a writer appears, which keeps the shell alive as
    // long as the test wants. The argument after the script becomes $0, so the path needs no
    // quoting inside the script.
    auto started = platform::start_process({"/bin/sh", {"-c", "read line < \"$0\"", fifo.string()}});
    ASSERT_TRUE(started) << started.error().text();
    program = *started;
    // The one launch is counted and saved here, before any watcher exists; the tests therefore
    // expect exactly one launch, however often the time is settled.
    record_start_saved(*state, data, "demo", 1000);
    // A heartbeat of 50 ms makes the record change quickly enough for the polling below.
    auto watching = start_watcher(LUDORIN_WATCHER, data, "demo", *program, system_clock(), 50ms);
    ASSERT_TRUE(watching) << watching.error().text();
    watcher = *watching;
    running->lock()->insert("demo");
  }
  void end_program() {
    // This open blocks in turn until the shell has opened its end; the newline then completes the
    // read and the program exits.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }
  PlayFollow follow() { return {"demo", data, running, state, [] {}}; }
  // The one record in the folder, once it says at least `seconds`.
  std::optional<PlayRecord> record_with(std::uint64_t seconds, bool ended = false) {
    std::optional<PlayRecord> found;
    wait_until([&] {
      // With the error code a folder that does not exist yet is simply an empty round of the loop,
      // where the throwing form would end the test.
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(plays_folder(data.root()), ec)) {
        // Other files may lie beside the records, such as their locks, and must not be parsed.
        if (e.path().extension() != ".json") continue;
        auto r = parse_play_record(test::read_text(e.path()));
        if (r && r->seconds >= seconds && r->ended == ended) found = *r;
      }
      return found.has_value();
    });
    return found;
  }
  // The next start of the window: the state from disk, settled.
  std::shared_ptr<SharedState> restart(std::vector<RunningPlay>* still = nullptr) {
    // Loads from disk and ignores the fixture's state, so only what was really saved survives the
    // restart.
    auto next = std::make_shared<SharedState>(load_state(data));
    auto running_plays = settle_plays(data, *next);
    if (still) *still = running_plays;
    return next;
  }

  test::TempDir dir;
  const DataDir data{dir / "data"};
  const fs::path fifo = dir / "weiter";
  std::shared_ptr<SharedState> state = std::make_shared<SharedState>();
  std::shared_ptr<RunningIds> running = std::make_shared<RunningIds>();
  std::optional<platform::Process> program, watcher;
};

TEST_F(WatcherProcess, TheRunningWindowCountsTheTimeWhenTheProgramEnds) {
  start_program();
  TaskRunner tasks;
  // The task works on its own copy of the follow data but reaches the processes through the
  // fixture.
  tasks.start("wait", [this, f = follow()](std::stop_token stop) { follow_started_play(*program, *watcher, f, stop); });
  // Waiting for a full second on record makes the later check for at least one second meaningful.
  ASSERT_TRUE(record_with(1));
  EXPECT_TRUE(is_marked_running(data.running_path(), "demo"));  // for ludorin-tool
  end_program();
  // An empty set is the signal that all is done: the statistics are read right after it, so the
  // time has to be booked before the id is taken out.
  ASSERT_TRUE(wait_until([&] { return running->lock()->empty(); }));
  const PlayStats stats = state->lock()->play["demo"];
  EXPECT_GE(stats.seconds, 1u);
  EXPECT_EQ(stats.launches, 1u);
  EXPECT_FALSE(is_marked_running(data.running_path(), "demo"));
  EXPECT_EQ(load_state(data).play["demo"], stats);
  EXPECT_TRUE(restart()->lock()->play["demo"] == stats);  // nothing left to count
}

TEST_F(WatcherProcess, ClosedWhileTheProgramRunsTheFullTimeCountsAtTheNextStartOnce) {
  start_program();
  {
    // Leaving this block destroys the TaskRunner, which ends the following while program and
    // watcher run on.
    TaskRunner tasks;
    tasks.start("wait", [this, f = follow()](std::stop_token stop) { follow_started_play(*program, *watcher, f, stop); });
    ASSERT_TRUE(record_with(1));
  }  // the window closes
  // Closing the window must not book anything; the time so far exists only in the watcher's
  // record.
  EXPECT_EQ(load_state(data).play["demo"].seconds, 0u);
  end_program();
  // No window is left, so the watcher alone has to notice the end and write it down.
  const auto last = record_with(1, true);
  ASSERT_TRUE(last);
  // A living watcher holds its record's lock, and settling would report the play as still running;
  // so its exit is awaited before the restart.
  ASSERT_TRUE(platform::wait_for_process(*watcher));
  (void)platform::wait_for_process(*program);

  auto first = restart();
  // The numbers must be exactly the watcher's: its seconds, its last seen time and the one launch
  // saved at the start.
  EXPECT_EQ(first->lock()->play["demo"], (PlayStats{last->seconds, last->seen_at, 1}));
  // This restart reads the file that the first one saved, so counting again would show as doubled
  // seconds.
  auto second = restart();
  EXPECT_EQ(second->lock()->play["demo"], (PlayStats{last->seconds, last->seen_at, 1}));
}

TEST_F(WatcherProcess, ARestartedWindowShowsTheProgramRunningAndCountsItOnce) {
  start_program();
  {
    TaskRunner tasks;
    tasks.start("wait", [this, f = follow()](std::stop_token stop) { follow_started_play(*program, *watcher, f, stop); });
    ASSERT_TRUE(record_with(1));
  }
  // Settling while the watcher lives must leave the record in place, so each further restart finds
  // the same play running.
  for (int restarts = 0; restarts < 2; ++restarts) {
    std::vector<RunningPlay> still;
    restart(&still);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_EQ(still[0].id, "demo");
  }
  std::vector<RunningPlay> still;
  // The new window's state and running set replace the old ones before follow() is called below,
  // because that copies the pointers it finds at that moment.
  state = restart(&still);
  running = std::make_shared<RunningIds>();
  running->lock()->insert(still[0].id);  // "läuft"
  TaskRunner tasks;
  // A restarted window knows the play only from what settling returned, so it follows that instead
  // of the two processes it would have started itself.
  tasks.start("follow", [play = still[0], f = follow()](std::stop_token stop) { follow_running_play(play, f, stop); });
  end_program();
  ASSERT_TRUE(wait_until([&] { return running->lock()->empty(); }));
  const PlayStats stats = state->lock()->play["demo"];
  EXPECT_GE(stats.seconds, 1u);
  EXPECT_EQ(stats.launches, 1u);
  // A further start finds nothing left to add, so the time was counted once although three
  // restarts saw the play.
  EXPECT_EQ(restart()->lock()->play["demo"], stats);
  (void)platform::wait_for_process(*watcher);
  (void)platform::wait_for_process(*program);
}

// The machine stops (here: the watcher is killed): the time up to the last
// heartbeat counts.
TEST_F(WatcherProcess, AWatcherThatDiesLeavesItsLastHeartbeatToCount) {
  start_program();
  const auto beat = record_with(1);
  ASSERT_TRUE(beat);
  // SIGKILL cannot be caught, so the watcher gets no chance to mark the record as ended.
  ASSERT_EQ(::kill(watcher->pid(), SIGKILL), 0);
  (void)platform::wait_for_process(*watcher);
  // Heartbeats may have been written between the first look and the kill, so the record is read
  // again now that nobody changes it.
  const auto last = record_with(beat->seconds);
  auto next = restart();
  EXPECT_EQ(next->lock()->play["demo"].launches, 1u);
  EXPECT_GE(next->lock()->play["demo"].seconds, last->seconds);
  // The program outlives its watcher and still blocks on the FIFO; without this the wait for it
  // would never return.
  end_program();
  (void)platform::wait_for_process(*program);
}

}  // namespace
}  // namespace ludorin

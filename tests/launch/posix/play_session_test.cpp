/*
 * Starts planned programs for real and then checks what waiting for their exit does to the play
 * statistics. Small system programs and a shell script stand in for games, while the time played
 * comes from a hand-moved clock, so the expected seconds are exact. The waiting tests put an id
 * into the running set, call the wait on the test's own thread and then compare the running set
 * and the state, in two of them also the saved file and the number of repaints.
 */
#include "launch/play_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_text;
using test::TempDir;
using test::TempHome;
using test::write_text;

TEST(StartPlanned, WindowsProgramThroughARunnerGetsItsOwnPrefix) {
  // A stand-in for wine records what it was handed.
  TempDir dir;
  // Each argument goes on its own line in brackets, so "zwei Worte" would show up as two lines if
  // it were split on the way. OUT reaches the script through the target's environment.
  write_text(dir / "runner" / "wine",
             "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$OUT/args\"\n"
             "printf '%s' \"$WINEPREFIX\" > \"$OUT/prefix\"\npwd > \"$OUT/cwd\"\n");
  ::chmod((dir / "runner" / "wine").c_str(), 0755);
  write_text(dir / "spiel" / "bin" / "spiel.exe", "MZ");
  // The script's redirections create files but not folders, so this one has to exist beforehand.
  fs::create_directories(dir / "out");

  LibraryEntry entry;
  entry.id = "stern";
  entry.dir = dir / "spiel";
  entry.windows = LaunchTarget{"bin/spiel.exe", {"--welt", "zwei Worte"}, {{"OUT", (dir / "out").string()}}};
  const LaunchSettings settings{LinuxRunner::Auto, "", dir / "prefixes"};
  // Only wine is found, so Auto settles on it.
  auto plan = plan_launch(entry, Os::Linux, settings, RunnerAvailability{std::nullopt, dir / "runner" / "wine"});
  ASSERT_TRUE(plan) << plan.error().text();
  auto process = start_planned(*plan);
  ASSERT_TRUE(process) << process.error().text();
  // The output files are complete only after the script has ended, so nothing may be read before
  // this.
  ASSERT_TRUE(platform::wait_for_process(*process));

  // The test never made this folder; planning and starting the program did.
  EXPECT_TRUE(fs::is_directory(dir / "prefixes" / "stern"));
  EXPECT_EQ(read_text(dir / "out" / "args"),
            "[" + (dir / "spiel" / "bin" / "spiel.exe").string() + "]\n[--welt]\n[zwei Worte]\n");
  EXPECT_EQ(read_text(dir / "out" / "prefix"), (dir / "prefixes" / "stern").string());
  // The working directory is the folder of the exe, not the entry's top folder.
  EXPECT_EQ(read_text(dir / "out" / "cwd"), (dir / "spiel" / "bin").string() + "\n");
}

TEST(StartPlanned, FailureNamesTheProgram) {
  TempDir dir;
  // A plain file in the place of the parent folder makes creating the prefix fail, although
  // /bin/true itself could be started.
  write_text(dir / "prefixes", "a file where the prefixes folder belongs");
  LaunchPlan plan;
  plan.exe = dir / "spiel.exe";
  plan.process.program = "/bin/true";
  plan.wine_prefix = dir / "prefixes" / "x";
  auto process = start_planned(plan);
  ASSERT_FALSE(process);
  EXPECT_EQ(process.error().message(), (dir / "spiel.exe").string() + " konnte nicht gestartet werden");
  // The chain holds the message naming the exe and, beneath it, the cause.
  EXPECT_EQ(process.error().chain().size(), 2u);
}

TEST(WaitForExit, WholeSecondsAndExitTime) {
  TempHome home;
  const DataDir dir(home.data_dir());
  test::FakeClock clock;
  auto running = std::make_shared<RunningIds>();
  auto state = std::make_shared<SharedState>();
  running->lock()->insert("x");
  // Counts the launch and saves it; the wait only adds time, which is why one launch is expected
  // at the end.
  record_start_saved(*state, dir, "x", clock.unix_seconds());
  const auto started = clock.mono();
  clock.advance(59900ms);  // 59.9 seconds count as 59
  // The real program ends at once; the 59 seconds come entirely from the clock moved above.
  auto process = platform::start_process({"/bin/true", {}, {}, {}});
  ASSERT_TRUE(process);
  int repaints = 0;
  // Run on this thread: the body is an ordinary function.
  wait_for_exit({*process, "x", started, running, state, dir, [&] { ++repaints; }, &clock}, {});
  EXPECT_FALSE(running->lock()->contains("x"));
  EXPECT_EQ(state->copy().play.at("x"), (PlayStats{59, clock.unix_seconds(), 1}));
  EXPECT_EQ(load_state(dir).play.at("x"), (PlayStats{59, clock.unix_seconds(), 1}));
  EXPECT_EQ(repaints, 1);
}

TEST(WaitForExit, FailedWaitCountsAsExit) {
  TempHome home;
  test::FakeClock clock;
  auto running = std::make_shared<RunningIds>();
  auto state = std::make_shared<SharedState>();
  running->lock()->insert("x");
  // A pid that is not our child: waitpid fails at once.
  wait_for_exit({platform::Process(1), "x", clock.mono(), running, state, DataDir(home.data_dir()), nullptr, &clock}, {});
  EXPECT_FALSE(running->lock()->contains("x"));
  // The clock has not moved since the start, so 0 seconds are counted, and without a recorded
  // start there are 0 launches. The wait also has to cope with the null repaint callback.
  EXPECT_EQ(state->copy().play.at("x"), (PlayStats{0, clock.unix_seconds(), 0}));
}

TEST(WaitForExit, StoppedWaitLeavesTheProgramAndTheStatisticsAlone) {
  TempHome home;
  const DataDir dir(home.data_dir());
  test::FakeClock clock;
  auto running = std::make_shared<RunningIds>();
  auto state = std::make_shared<SharedState>();
  running->lock()->insert("x");
  record_start_saved(*state, dir, "x", clock.unix_seconds());
  // Taken after the start was recorded, so any later booking, in memory or on disk, shows up as a
  // difference.
  const State before = state->copy();
  auto process = platform::start_process({"/bin/sleep", {"1000"}, {}, {}});
  ASSERT_TRUE(process);
  clock.advance(90s);
  std::stop_source stop;
  // The stop is already requested when the wait begins, while the program would sleep far longer
  // than the test runs.
  stop.request_stop();
  int repaints = 0;
  // The start is set 90 seconds back, so a stop mistaken for an exit would add 90 seconds to the
  // statistics.
  wait_for_exit({*process, "x", clock.mono() - 90s, running, state, dir, [&] { ++repaints; }, &clock},
                stop.get_token());
  // Signal 0 is not delivered; it only asks whether the process exists.
  EXPECT_EQ(::kill(process->pid(), 0), 0) << "the program must keep running";
  EXPECT_TRUE(running->lock()->contains("x"));
  EXPECT_EQ(state->copy(), before);
  EXPECT_EQ(load_state(dir), before);
  EXPECT_EQ(repaints, 0);
  ::kill(process->pid(), SIGKILL);
  // Collects the killed child, and shows that death by a signal is reported as 128 plus its
  // number, here 128 + 9 = 137.
  EXPECT_EQ(platform::wait_for_process(*process), 128 + SIGKILL);
}

}  // namespace
}  // namespace ludorin

// Starting real programs (shell scripts) from App: what they receive, the
// running mark and the play statistics at start and exit.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "app/start_entry_fixture.h"
#include "core/paths.h"
#include "core/running_mark.h"
#include "support/wait_until.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_text;
using test::StartEntryTest;
using test::write_text;

// A file appears (the child writes it); bounded, condition-based.
bool wait_for_file(const fs::path& path) {
  // Real time, not the fake clock: the child is a real process and does not follow clock_.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The name being there does not mean the content is complete. The scripts therefore create the
  // awaited file last, or write it under another name and move it into place.
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// write_text leaves a file without the execute bit, which FailuresAreNoticesAndChangeNothing
// relies on for its "no-exec" case.
void make_executable(const fs::path& path) { ::chmod(path.c_str(), 0755); }

// Records what it got, then blocks until the test creates "release".
constexpr const char* kProbeScript = R"(#!/bin/sh
for a in "$@"; do printf '[%s]\n' "$a"; done > "$PROBE_OUT/args"
pwd > "$PROBE_OUT/cwd"
printf '%s|%s' "$PROBE_VAR" "$HOME" > "$PROBE_OUT/env"
touch "$PROBE_OUT/started"
i=0
while [ ! -e "$PROBE_OUT/release" ] && [ $i -lt 6000 ]; do sleep 0.05; i=$((i+1)); done
)";

// Follows one run from start to exit. The script reports what reached it and then waits for a
// file, so the test decides when the program ends and can look at the state in between.
TEST_F(StartEntryTest, RealRunWithArgumentsEnvironmentAndPlayTime) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  fs::create_directories(dir_ / "spiel" / "daten");
  write_text(dir_ / "spiel" / "bin" / "probe.sh", kProbeScript);
  make_executable(dir_ / "spiel" / "bin" / "probe.sh");

  LibraryEntry entry;
  entry.id = "probe";
  entry.name = "Probe";
  entry.dir = dir_ / "spiel";
  // The executable and the working folder are relative to `dir`. The arguments hold a blank,
  // nothing, a variable name and both kinds of quotes: each would change or vanish if the command
  // line went through a shell. HOME is set because the child would otherwise inherit a value for
  // it.
  entry.linux = LaunchTarget{"bin/probe.sh",
                             {"eins zwei", "", "drei", "$HOME", "a'b\"c"},
                             {{"PROBE_OUT", out.string()}, {"PROBE_VAR", "Wert mit Leerzeichen"}, {"HOME", "/ersetzt"}},
                             "daten"};

  // The fake clock moves when the test advances it, so the times below can be compared exactly.
  const std::uint64_t start_time = clock_.unix_seconds();
  app_->library().start_entry(entry);
  ASSERT_TRUE(notices().empty()) << notices().front().text;

  // At the start: counted, marked running (for other processes too), saved.
  EXPECT_TRUE(running("probe"));
  const fs::path marks = app_->services().data_dir.running_path();
  // Read from the marks on disk, not from the App's memory, as another process would see it.
  EXPECT_TRUE(is_marked_running(marks, "probe"));
  EXPECT_EQ(stats("probe"), (PlayStats{0, start_time, 1}));
  // Loaded from the file while the program still runs: the launch is not lost if the App never
  // sees the exit.
  const State saved_at_start = load_state(app_->services().data_dir);
  ASSERT_TRUE(saved_at_start.play.contains("probe"));
  EXPECT_EQ(saved_at_start.play.at("probe"), (PlayStats{0, start_time, 1}));

  // The script touches "started" after the other three files, so they are complete once it exists.
  ASSERT_TRUE(wait_for_file(out / "started"));
  EXPECT_EQ(read_text(out / "args"), "[eins zwei]\n[]\n[drei]\n[$HOME]\n[a'b\"c]\n");
  EXPECT_EQ(read_text(out / "cwd"), (dir_ / "spiel" / "daten").string() + "\n");
  EXPECT_EQ(read_text(out / "env"), "Wert mit Leerzeichen|/ersetzt");

  // A second start while it runs is refused and changes nothing.
  app_->library().start_entry(entry);
  // The first start left no notice, so exactly one must be there now, and back() is valid.
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices().back().text, "Probe läuft bereits");
  EXPECT_TRUE(notices().back().is_error);
  EXPECT_EQ(stats("probe").launches, 1u);

  // 2 minutes 30.7 seconds later the program exits.
  clock_.advance(150700ms);
  // The clock was moved before the release. The other way round, the exit could be recorded before
  // any time had passed.
  write_text(out / "release", "");
  // The exit is noticed on another thread. Waiting for both conditions keeps the checks below from
  // seeing the running mark gone but the time not yet added.
  ASSERT_TRUE(signal_->wait([&] { return !running("probe") && stats("probe").seconds != 0; }));
  // 150.7 seconds count as 150: the fraction is dropped, not rounded. The exit also moves the time
  // of the last play to start_time + 150, while the launch count stays at 1.
  EXPECT_EQ(stats("probe"), (PlayStats{150, start_time + 150, 1}));
  EXPECT_EQ(load_state(app_->services().data_dir).play.at("probe"), (PlayStats{150, start_time + 150, 1}));
  // The mark on disk may go a little later than the entry in memory, so it is waited for
  // separately.
  EXPECT_TRUE(test::wait_until([&] { return !is_marked_running(marks, "probe"); }));
}

TEST_F(StartEntryTest, ClosingWhileAProgramRunsEndsAtOnceAndLeavesItRunning) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  // The id is written to pid.tmp and then moved, so "pid" never exists half written. `exec`
  // replaces the shell by sleep under the same process id, so the signals below reach the process
  // that is still running.
  write_text(dir_ / "spiel" / "lange.sh",
             "#!/bin/sh\necho $$ > \"$PROBE_OUT/pid.tmp\" && mv \"$PROBE_OUT/pid.tmp\" \"$PROBE_OUT/pid\"\n"
             "exec sleep 100000\n");
  make_executable(dir_ / "spiel" / "lange.sh");
  LibraryEntry entry;
  entry.id = "lange";
  entry.name = "Lange";
  entry.dir = dir_ / "spiel";
  entry.linux = LaunchTarget{"lange.sh", {}, {{"PROBE_OUT", out.string()}}};
  const std::uint64_t start_time = clock_.unix_seconds();
  app_->library().start_entry(entry);
  ASSERT_TRUE(notices().empty()) << notices().front().text;
  ASSERT_TRUE(wait_for_file(out / "pid"));
  const pid_t pid = std::stoi(read_text(out / "pid"));
  clock_.advance(90s);  // what the run would add if it were recorded

  // The window closes: App goes while the program runs.
  auto closing = std::async(std::launch::async, [&] { app_.reset(); });
  // The App is destroyed on another thread, so a destructor that waited for the program would fail
  // this check after 60 seconds instead of blocking the test.
  const bool closed = closing.wait_for(60s) == std::future_status::ready;
  // Signal 0 delivers nothing and just asks whether the process exists. It has to be asked before
  // the kill below.
  const bool still_running = ::kill(pid, 0) == 0;
  // End the program either way, so a close that hangs on it is released.
  ::kill(pid, SIGKILL);
  closing.wait();
  ::waitpid(pid, nullptr, 0);
  // The results are checked after the clean-up, so a failure does not leave the sleep behind.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(still_running);
  // The App is gone, so the state is read from disk through a new DataDir. It still holds what the
  // start saved: the 90 seconds are not recorded.
  EXPECT_EQ(load_state(DataDir(home_.data_dir())).play.at("lange"), (PlayStats{0, start_time, 1}));
}

TEST_F(StartEntryTest, FailuresAreNoticesAndChangeNothing) {
  write_text(dir_ / "no-exec" / "run", "#!/bin/sh\n");  // not executable
  // A directory where the executable should be: the path exists, but is reported as not found like
  // a missing one.
  fs::create_directories(dir_ / "folder" / "run");
  write_text(dir_ / "nul" / "run", "#!/bin/sh\n");  // what a NUL would cut "run\0x" to
  make_executable(dir_ / "nul" / "run");
  // Each case expects its exact notice. The last target is built with an explicit length of 5,
  // because a plain literal would end at the NUL and name the existing "run".
  const struct {
    fs::path dir;
    std::optional<LaunchTarget> linux;
    std::string text;
  } cases[] = {
      {dir_ / "missing", LaunchTarget{"bin/run"}, "Startdatei nicht gefunden: " + (dir_ / "missing" / "bin" / "run").string()},
      {dir_ / "folder", LaunchTarget{"run"}, "Startdatei nicht gefunden: " + (dir_ / "folder" / "run").string()},
      {dir_.path(), std::nullopt, "Für dieses Betriebssystem gibt es keinen Start-Eintrag."},
      {dir_ / "no-exec", LaunchTarget{"run"},
       (dir_ / "no-exec" / "run").string() + " konnte nicht gestartet werden: Zugriff verweigert (Permission denied, os error 13)"},
      {dir_ / "nul", LaunchTarget{std::string("run\0x", 5)}, "Ungültiger Start-Eintrag: exe enthält ein NUL-Zeichen"},
  };
  for (const auto& c : cases) {
    LibraryEntry entry;
    entry.id = "x";
    entry.name = "X";
    entry.dir = c.dir;
    entry.linux = c.linux;
    app_->library().start_entry(entry);
    // Notices pile up over the cases, so the newest one belongs to this case.
    auto queued = notices();
    ASSERT_FALSE(queued.empty()) << c.text;
    EXPECT_EQ(queued.back().text, c.text);
    EXPECT_TRUE(queued.back().is_error);
    EXPECT_FALSE(running("x"));
    EXPECT_EQ(stats("x"), PlayStats{});
  }
  // After all five cases no state file exists: a failed start counts no launch and saves nothing.
  EXPECT_FALSE(fs::exists(app_->services().data_dir.state_path()));
}

}  // namespace
}  // namespace ludorin

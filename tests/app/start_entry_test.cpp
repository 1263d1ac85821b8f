// Starting real programs from App: what they receive, the running mark and
// the play statistics at start and exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "core/paths.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeClock;
using test::read_text;
using test::TempDir;
using test::TempHome;
using test::write_text;

// Repaint requests wake the test, which then checks its condition again.
struct RepaintSignal {
  std::mutex mutex;
  std::condition_variable cv;
  void notify() {
    { std::lock_guard lock(mutex); }
    cv.notify_all();
  }
  // Waits until `done` holds; the bound only keeps a broken build from
  // hanging, it is not part of what is tested.
  template <class Pred>
  bool wait(Pred done) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 60s, done);
  }
};

// A file appears (the child writes it); bounded, condition-based.
bool wait_for_file(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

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

class StartEntryTest : public ::testing::Test {
 protected:
  StartEntryTest() {
    signal_ = std::make_shared<RepaintSignal>();
    app_ = std::make_unique<App>(AppContext{[s = signal_] { s->notify(); }, &clock_});
  }

  std::vector<QueuedNotice> notices() { return app_->notice_queue()->copy(); }
  PlayStats stats(const std::string& id) {
    auto state = app_->shared_state()->lock();
    auto it = state->play.find(id);
    return it == state->play.end() ? PlayStats{} : it->second;
  }
  bool running(const std::string& id) { return app_->running_ids()->lock()->contains(id); }

  TempHome home_;
  TempDir dir_;
  FakeClock clock_;
  std::shared_ptr<RepaintSignal> signal_;
  std::unique_ptr<App> app_;
};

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
  entry.linux = LaunchTarget{"bin/probe.sh",
                             {"eins zwei", "", "drei", "$HOME", "a'b\"c"},
                             {{"PROBE_OUT", out.string()}, {"PROBE_VAR", "Wert mit Leerzeichen"}, {"HOME", "/ersetzt"}},
                             "daten"};

  const std::uint64_t start_time = clock_.unix_seconds();
  app_->start_entry(entry);
  ASSERT_TRUE(notices().empty()) << notices().front().text;

  // At the start: counted, marked running, saved.
  EXPECT_TRUE(running("probe"));
  EXPECT_EQ(stats("probe"), (PlayStats{0, start_time, 1}));
  const State saved_at_start = load_state();
  ASSERT_TRUE(saved_at_start.play.contains("probe"));
  EXPECT_EQ(saved_at_start.play.at("probe"), (PlayStats{0, start_time, 1}));

  ASSERT_TRUE(wait_for_file(out / "started"));
  EXPECT_EQ(read_text(out / "args"), "[eins zwei]\n[]\n[drei]\n[$HOME]\n[a'b\"c]\n");
  EXPECT_EQ(read_text(out / "cwd"), (dir_ / "spiel" / "daten").string() + "\n");
  EXPECT_EQ(read_text(out / "env"), "Wert mit Leerzeichen|/ersetzt");

  // A second start while it runs is refused and changes nothing.
  app_->start_entry(entry);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices().back().text, "Probe läuft bereits");
  EXPECT_TRUE(notices().back().is_error);
  EXPECT_EQ(stats("probe").launches, 1u);

  // 2 minutes 30.7 seconds later the program exits.
  clock_.advance(150700ms);
  write_text(out / "release", "");
  ASSERT_TRUE(signal_->wait([&] { return !running("probe") && stats("probe").seconds != 0; }));
  EXPECT_EQ(stats("probe"), (PlayStats{150, start_time + 150, 1}));
  EXPECT_EQ(load_state().play.at("probe"), (PlayStats{150, start_time + 150, 1}));
}

TEST_F(StartEntryTest, FailuresAreNoticesAndChangeNothing) {
  write_text(dir_ / "no-exec" / "run", "#!/bin/sh\n");  // not executable
  fs::create_directories(dir_ / "folder" / "run");
  const struct {
    fs::path dir;
    std::optional<LaunchTarget> linux;
    std::string text;
  } cases[] = {
      {dir_ / "missing", LaunchTarget{"bin/run"}, "Startdatei nicht gefunden: " + (dir_ / "missing" / "bin" / "run").string()},
      {dir_ / "folder", LaunchTarget{"run"}, "Startdatei nicht gefunden: " + (dir_ / "folder" / "run").string()},
      {dir_.path(), std::nullopt, "Für dieses Betriebssystem gibt es keinen Start-Eintrag."},
      {dir_ / "no-exec", LaunchTarget{"run"},
       (dir_ / "no-exec" / "run").string() + " konnte nicht gestartet werden: Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    LibraryEntry entry;
    entry.id = "x";
    entry.name = "X";
    entry.dir = c.dir;
    entry.linux = c.linux;
    app_->start_entry(entry);
    auto queued = notices();
    ASSERT_FALSE(queued.empty()) << c.text;
    EXPECT_EQ(queued.back().text, c.text);
    EXPECT_TRUE(queued.back().is_error);
    EXPECT_FALSE(running("x"));
    EXPECT_EQ(stats("x"), PlayStats{});
  }
  EXPECT_FALSE(fs::exists(state_path()));
}

TEST_F(StartEntryTest, RemovingAHandAddedEntry) {
  app_->config().manual_entries = {{"a", "A", "/bin/a", {}, true}, {"b", "B", "/bin/b", {}, false}};
  app_->library_view_state().selected = "a";
  app_->remove_manual_entry("a");
  EXPECT_EQ(app_->config().manual_entries.size(), 1u);
  EXPECT_EQ(app_->config().manual_entries[0].id, "b");
  EXPECT_FALSE(app_->library_view_state().selected);
  EXPECT_TRUE(app_->scan_running());
  EXPECT_TRUE(notices().empty());
  auto saved = parse_config(read_text(config_path()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->manual_entries, app_->config().manual_entries);
}

TEST_F(StartEntryTest, RemovalStandsWhenTheSaveFails) {
  // A folder where the settings file belongs makes the final rename fail.
  fs::create_directories(config_path() / "blocker");
  app_->config().manual_entries = {{"a", "A", "/bin/a", {}, true}};
  app_->library_view_state().selected = "a";
  app_->remove_manual_entry("a");
  EXPECT_TRUE(app_->config().manual_entries.empty());
  EXPECT_FALSE(app_->library_view_state().selected);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_TRUE(notices()[0].text.starts_with("Einstellungen nicht gespeichert: ")) << notices()[0].text;
  EXPECT_GT(notices()[0].text.size(), std::string("Einstellungen nicht gespeichert: ").size());
}

}  // namespace
}  // namespace ludorin

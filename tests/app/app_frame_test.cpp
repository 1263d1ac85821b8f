#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>

#include "app/app.h"
#include "app/frame_view.h"
#include "app/throughput_view.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::TempHome;
using test::wait_until;

// A scanner whose every run waits until the test hands it a result, or
// until App stops it on the way out.
class ScriptedScanner {
 public:
  std::vector<LibraryEntry> operator()(const Config&, std::stop_token stop) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t index = answers_.size();
    answers_.emplace_back();
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return answers_[index].has_value(); });
    return answers_[index].value_or(std::vector<LibraryEntry>{});
  }
  // Waits until scan number `index` has started, then answers it.
  void answer(std::size_t index, std::vector<LibraryEntry> entries) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return answers_.size() > index; });
    answers_[index] = std::move(entries);
    changed_.notify_all();
  }
  std::size_t started() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<std::optional<std::vector<LibraryEntry>>> answers_;
};

LibraryEntry entry(std::string id) {
  LibraryEntry e;
  e.id = id;
  e.name = id;
  return e;
}

class AppFrame : public ::testing::Test {
 protected:
  AppFrame() : scanner_(std::make_shared<ScriptedScanner>()) {}

  std::unique_ptr<App> make_app() {
    AppContext context;
    context.data_dir = home_.data_dir();
    context.clock = &clock_;
    context.repaint = [this] { ++repaints_; };
    context.scanner = [s = scanner_](const Config& c, std::stop_token stop) { return (*s)(c, stop); };
    auto app = std::make_unique<App>(context);
    // Scans are numbered in the order they reach the scanner; let the
    // startup scan arrive first, so a scan the test starts next is number 1.
    EXPECT_TRUE(wait_until([&] { return scanner_->started() >= 1; }));
    return app;
  }
  // Runs frames until the pending scan result has been taken.
  void deliver(App& app, std::size_t scan, std::vector<LibraryEntry> entries) {
    scanner_->answer(scan, std::move(entries));
    ASSERT_TRUE(wait_until([&] {
      app.begin_frame();
      return !app.library().scan_running();
    }));
  }

  TempHome home_;
  FakeClock clock_;
  std::atomic<int> repaints_{0};
  std::shared_ptr<ScriptedScanner> scanner_;
};

TEST_F(AppFrame, StartupLoadsDefaultsScansAndWritesNothing) {
  auto app = make_app();
  EXPECT_TRUE(app->library().scan_running());
  EXPECT_EQ(app->tab(), Tab::Library);
  EXPECT_EQ(app->settings().form().draft, app->services().config);
  EXPECT_EQ(app->services().downloads->max_parallel(), 2u);
  EXPECT_EQ(app->services().downloads->connections_per_download(), 8u);
  deliver(*app, 0, {entry("a")});
  EXPECT_EQ(app->library().entries().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(home_.data_dir()));
}

TEST_F(AppFrame, DownloadSettingsAppliedAtStartup) {
  test::write_text(home_.data_dir() / "config.toml",
                   "speed_limit_kib = 1\nmax_parallel_downloads = 0\nconnections_per_download = 40\n");
  auto app = make_app();
  EXPECT_EQ(app->services().config.max_parallel_downloads, 0u);  // stays 0 in the settings
  EXPECT_EQ(app->services().downloads->max_parallel(), 1u);       // but one download runs
  EXPECT_EQ(app->services().downloads->speed_limit_bytes(), 1024u);
  EXPECT_EQ(app->services().config.connections_per_download, 40u);
  EXPECT_EQ(app->services().downloads->connections_per_download(), 32u);
}

TEST_F(AppFrame, HugeSpeedLimitsStayLimitsInsteadOfWrappingToNone) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"18014398509481983", 18014398509481983ull * 1024},  // the largest that fits
      {"18014398509481984", max},                          // 2^54 KiB: wrapped, it was 0
      {"9223372036854775807", max},
  };
  for (auto [kib, bytes] : cases) {
    SCOPED_TRACE(kib);
    test::write_text(home_.data_dir() / "config.toml", std::string("speed_limit_kib = ") + kib + "\n");
    auto app = make_app();
    EXPECT_EQ(app->services().downloads->speed_limit_bytes(), bytes);
  }
}

TEST_F(AppFrame, FirstScanIntoEmptyLibraryStartsUpdateCheck) {
  auto app = make_app();
  deliver(*app, 0, {});
  EXPECT_EQ(app->library().update_check_runs(), 1u);  // empty into empty: still the first result
  app->library().start_scan();
  deliver(*app, 1, {entry("a")});
  EXPECT_EQ(app->library().update_check_runs(), 2u);  // the library it replaced was empty
  app->library().start_scan();
  deliver(*app, 2, {entry("b")});
  EXPECT_EQ(app->library().update_check_runs(), 2u);  // replaced a non-empty library
}

TEST_F(AppFrame, NoStartupCheckWhenSwitchedOff) {
  test::write_text(home_.data_dir() / "config.toml", "check_updates_on_start = false\n");
  auto app = make_app();
  deliver(*app, 0, {entry("a")});
  EXPECT_EQ(app->library().update_check_runs(), 0u);
}

TEST_F(AppFrame, OnlyTheNewestScanIsShown) {
  auto app = make_app();
  app->library().start_scan();  // "Neu laden" while the first scan runs
  scanner_->answer(0, {entry("old")});
  ASSERT_TRUE(wait_until([&] { return scanner_->started() == 2; }));
  for (int i = 0; i < 3; ++i) app->begin_frame();
  EXPECT_TRUE(app->library().entries().empty());
  deliver(*app, 1, {entry("new")});
  ASSERT_EQ(app->library().entries().size(), 1u);
  EXPECT_EQ(app->library().entries()[0].id, "new");
}

TEST_F(AppFrame, CompletedInstallClearsStatusesAndRescans) {
  auto app = make_app();
  app->services().inbox->post(UpdateChecked{"a", UpdateStatus{}});
  app->begin_frame();
  ASSERT_EQ(app->library().update_statuses().size(), 1u);
  app->services().inbox->post(InstallCompleted{});
  app->begin_frame();
  EXPECT_TRUE(app->library().update_statuses().empty());
  ASSERT_TRUE(wait_until([&] { return scanner_->started() == 2; }));
  scanner_->answer(0, {entry("abandoned")});
  deliver(*app, 1, {entry("fresh")});
  ASSERT_EQ(app->library().entries().size(), 1u);
  EXPECT_EQ(app->library().entries()[0].id, "fresh");
}

TEST_F(AppFrame, TwoNoticesInOneFrameShowTheSecond) {
  auto app = make_app();
  app->notify_error("erste");
  app->notify_info("zweite");
  EXPECT_GE(repaints_.load(), 2);
  app->begin_frame();
  auto bar = notice_bar_view(*app);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text, "zweite");
  EXPECT_EQ(bar->colour, (Rgb{144, 238, 144}));
}

TEST_F(AppFrame, NoticeExpiresAfterSixSeconds) {
  auto app = make_app();
  app->notify_error("Fehler");
  app->begin_frame();
  auto bar = notice_bar_view(*app);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->colour, (Rgb{255, 128, 128}));
  // The frame loop is asked to wake exactly when the notice turns 6 s old.
  EXPECT_EQ(app->take_wake_deadline(), clock_.mono() + 6s);

  clock_.advance(4s);
  app->notify_info("neu");  // replaces the visible one and gets its own 6 s
  app->begin_frame();
  clock_.advance(5999ms);
  app->begin_frame();
  bar = notice_bar_view(*app);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text, "neu");
  clock_.advance(1ms);
  app->begin_frame();
  EXPECT_FALSE(notice_bar_view(*app));
}

TEST_F(AppFrame, NoticeStaysWhenClockRunsBackwards) {
  auto app = make_app();
  app->notify_info("x");
  app->begin_frame();
  clock_.shift_mono(-1s);
  app->begin_frame();
  EXPECT_TRUE(notice_bar_view(*app));
}

class Throughput : public AppFrame {
 protected:
  void SetUp() override {
    app_ = make_app();
    job_ = std::make_shared<DownloadJob>("spiel", "Spiel", InstallRequest{}, 1);
    app_->services().downloads->add_job(job_);
  }
  void tick(std::chrono::nanoseconds step, std::uint64_t bytes) {
    app_->services().downloads->bytes_this_run += bytes;
    clock_.advance(step);
    app_->begin_frame();
  }
  std::vector<float> samples() const {
    return {app_->downloads().speed_samples().begin(), app_->downloads().speed_samples().end()};
  }

  std::unique_ptr<App> app_;
  std::shared_ptr<DownloadJob> job_;
};

TEST_F(Throughput, SamplesEveryHalfSecondWhileActive) {
  job_->set_status({DownloadState::Downloading});
  tick(250ms, 1000);  // too early: no sample, the bytes count towards the next
  EXPECT_TRUE(samples().empty());
  tick(250ms, 1000);
  EXPECT_EQ(samples(), (std::vector<float>{4000.0f}));
  app_->take_wake_deadline();
  tick(1500ms, 3000);
  EXPECT_EQ(samples(), (std::vector<float>{4000.0f, 2000.0f}));
  // While active the window refreshes at least twice a second.
  EXPECT_EQ(app_->take_wake_deadline(), clock_.mono() + 500ms);
  EXPECT_EQ(top_bar_view(*app_).speed, "Download 2.0 KB/s");
}

// After the last transfer, zero samples follow until its samples have left
// the buffer: "Aktuell" shows 0 B/s and the peak is never older than a
// minute. The frames that take them are asked for, since no input comes.
TEST_F(Throughput, ZerosFollowUntilTheLastTransferLeavesTheBuffer) {
  job_->set_status({DownloadState::Downloading});
  tick(500ms, 512);
  job_->set_status({DownloadState::Paused});
  app_->take_wake_deadline();
  tick(200ms, 0);  // the worker's last repaint, before the next sample is due
  EXPECT_EQ(app_->take_wake_deadline(), clock_.mono() + 300ms);
  tick(300ms, 0);
  EXPECT_EQ(samples(), (std::vector<float>{1024.0f, 0.0f}));
  auto figures = throughput_figures(app_->downloads().speed_samples(), 0, 0);
  EXPECT_EQ(figures[0].value, "0 B/s");
  EXPECT_EQ(figures[1].value, "1.0 KB/s");

  for (int i = 0; i < 118; ++i) tick(500ms, 0);
  EXPECT_EQ(samples().size(), 120u);
  EXPECT_EQ(samples().front(), 1024.0f);  // 59.5 s old: still in the peak
  EXPECT_TRUE(app_->take_wake_deadline());
  tick(500ms, 0);
  figures = throughput_figures(app_->downloads().speed_samples(), 0, 0);
  EXPECT_EQ(figures[1].value, "0 B/s");
  EXPECT_FALSE(app_->take_wake_deadline());
  tick(500ms, 0);
  EXPECT_EQ(samples().size(), 120u);  // nothing more is sampled
}

TEST_F(Throughput, NoSpeedShownWithoutActiveDownload) {
  job_->set_status({DownloadState::Downloading});
  tick(500ms, 5000);
  job_->set_status({DownloadState::Paused});
  EXPECT_FALSE(top_bar_view(*app_).speed);  // even though the newest sample is not zero
}

TEST_F(Throughput, ActiveWithoutSampleShowsZero) {
  job_->set_status({DownloadState::Downloading});
  EXPECT_EQ(top_bar_view(*app_).speed, "Download 0 B/s");
}

TEST_F(Throughput, KeepsTheNewest120Samples) {
  job_->set_status({DownloadState::Downloading});
  for (int i = 1; i <= 125; ++i) tick(1s, static_cast<std::uint64_t>(i));
  ASSERT_EQ(samples().size(), 120u);
  EXPECT_EQ(samples().front(), 6.0f);
  EXPECT_EQ(samples().back(), 125.0f);
}

TEST_F(Throughput, ClockGoingBackwardsTakesNoSample) {
  job_->set_status({DownloadState::Downloading});
  clock_.shift_mono(-10s);
  app_->services().downloads->bytes_this_run += 100;
  app_->begin_frame();
  EXPECT_TRUE(samples().empty());
}

TEST_F(AppFrame, TopBarListsTheFourTabs) {
  auto app = make_app();
  app->select_tab(Tab::Downloads);
  const auto bar = top_bar_view(*app);
  EXPECT_EQ(bar.heading, "Ludorin");
  const std::vector<TabButton> expected = {{Tab::Library, "Bibliothek", false},
                                           {Tab::Server, "Server", false},
                                           {Tab::Downloads, "Downloads", true},
                                           {Tab::Settings, "Einstellungen", false}};
  EXPECT_EQ(bar.tabs, expected);
}

// The working copy outlives leaving the tab and clicking it again; the tab
// label carries a mark while it holds unsaved edits.
TEST_F(AppFrame, SettingsEditsSurviveTabSwitchesAndMarkTheTab) {
  auto app = make_app();
  auto settings_label = [&] { return top_bar_view(*app).tabs.at(3).label; };
  app->select_tab(Tab::Settings);
  EXPECT_EQ(settings_label(), "Einstellungen");
  app->settings().form().draft.servers = {"https://spiele.example/"};
  EXPECT_EQ(settings_label(), "Einstellungen •");
  app->select_tab(Tab::Settings);  // clicking the current tab again
  app->select_tab(Tab::Server);
  app->select_tab(Tab::Settings);
  EXPECT_EQ(app->settings().form().draft.servers, std::vector<std::string>{"https://spiele.example/"});
  EXPECT_EQ(settings_label(), "Einstellungen •");
  app->settings().discard();
  EXPECT_TRUE(app->settings().form().draft.servers.empty());
  EXPECT_EQ(settings_label(), "Einstellungen");
  app->settings().form().draft.scan_depth = 5;
  app->settings().save();
  EXPECT_EQ(settings_label(), "Einstellungen");
}

// A settings or state file that cannot be used is named at start, with the
// reason, instead of the defaults taking over silently.
TEST_F(AppFrame, UnusableFilesAreNamedAtStart) {
  const std::string config_text =
      "Einstellungen konnten nicht gelesen werden (ungültiger Wert bei linux_runner) – es gelten die "
      "Standardwerte; die alte Datei bleibt als config.toml.broken erhalten, sobald gespeichert wird.";
  const std::string state_start = "Spielstatistik konnte nicht gelesen werden (";
  struct Case {
    const char* config;
    const char* state;
    bool config_named, state_named;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, false},
      {"linux_runner = \"auto\"\n", nullptr, true, false},
      {nullptr, "{\"history\": 5}", false, true},
      {"linux_runner = \"auto\"\n", "[", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config ? c.config : "-") + " / " + (c.state ? c.state : "-"));
    std::filesystem::remove_all(home_.data_dir());
    if (c.config) test::write_text(home_.data_dir() / "config.toml", c.config);
    if (c.state) test::write_text(home_.data_dir() / "state.json", c.state);
    auto app = make_app();
    app->begin_frame();
    const Notice* notice = app->current_notice();
    if (!c.config_named && !c.state_named) {
      EXPECT_FALSE(notice);
      continue;
    }
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->is_error);
    EXPECT_EQ(notice->text.starts_with(config_text), c.config_named) << notice->text;
    EXPECT_EQ(notice->text.find(state_start) != std::string::npos, c.state_named) << notice->text;
    if (c.state_named) {
      EXPECT_TRUE(notice->text.ends_with("als state.json.broken erhalten, sobald gespeichert wird."));
    }
  }
}

}  // namespace
}  // namespace ludorin

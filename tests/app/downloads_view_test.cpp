/*
 * Checks how download jobs, past downloads and throughput turn into the texts, fractions and
 * buttons of the downloads page, and how the page's actions reach the jobs and the config file.
 * The first tests hand made-up jobs and records straight to job_block and history_row and need no
 * App. The DownloadsViewTest fixture starts an App on a temporary home with a fake clock. Its
 * tests change the shared state or the job list, run an action and then take a new downloads_view,
 * because a view shows things as they stood when it was taken. Work that ends off the UI thread is
 * awaited with wait_until, and repaints_ shows whether an action asked for a frame.
 */
#include "app/downloads_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "app/app.h"
#include "core/config.h"
#include "support/app_harness.h"
#include "support/byte_sizes.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::TempHome;
using test::wait_until;

using test::GiB;
using test::KiB;
using test::MiB;

// A request whose fetch list holds `fetch` bytes of a build of `full` bytes,
// served from `server` (a folder).
InstallRequest request(std::uint64_t fetch, std::uint64_t full, const std::string& server = "/nirgends") {
  InstallRequest r;
  r.server_text = server;
  r.server = parse_server_address(server);
  r.release.id = "stern";
  r.release.name = "Sternenfeld";
  r.release.version = "1.2";
  r.platform = "linux";
  const std::string digest(64, 'a');
  // The two files add up to `full`: request(5 MiB, 2 GiB) gives spiel.bin 2043 MiB and daten.pak 5
  // MiB. `fetch` must not exceed `full`, or the unsigned subtraction wraps to a huge size.
  r.release.platforms["linux"].files = {{"spiel.bin", full - fetch, std::string(64, 'b')}};
  // With nothing to fetch, the fetch list stays empty and spiel.bin alone makes up the whole
  // build. Otherwise daten.pak stands in both the build and the fetch list, with the same size and
  // digest.
  if (fetch > 0) {
    r.release.platforms["linux"].files.push_back({"daten.pak", fetch, digest});
    r.fetch_list = {{"daten.pak", fetch, digest}};
  }
  return r;
}

std::shared_ptr<DownloadJob> job(std::uint64_t fetch, std::uint64_t full, std::uint64_t number = 1) {
  return std::make_shared<DownloadJob>(request(fetch, full), number);
}

std::vector<std::string> labels(const std::vector<JobButton>& buttons) {
  std::vector<std::string> out;
  for (const JobButton& b : buttons) out.push_back(b.label);
  return out;
}

TEST(JobBlock, StateLabelAndButtonsFromTheRightEdge) {
  struct Case {
    JobStatus status;
    std::string label;
    std::vector<JobButton> buttons;
  };
  // Buttons are compared in order, so the first one listed is the one at the right edge. Only the
  // failed case carries an error text, which must turn up in the label behind "Fehler: ".
  const Case cases[] = {
      {{DownloadState::Waiting}, "Wartet", {{JobAction::Cancel, "Abbrechen"}, {JobAction::Pause, "Pause"}}},
      {{DownloadState::Downloading}, "Lädt", {{JobAction::Cancel, "Abbrechen"}, {JobAction::Pause, "Pause"}}},
      {{DownloadState::Paused}, "Pausiert", {{JobAction::Cancel, "Abbrechen"}, {JobAction::Resume, "Fortsetzen"}}},
      {{DownloadState::Installing}, "Installiert", {}},
      {{DownloadState::Done}, "Fertig", {}},
      {{DownloadState::Failed, "Prüfsumme falsch: daten.pak"},
       "Fehler: Prüfsumme falsch: daten.pak",
       {{JobAction::Retry, "Erneut versuchen"}}},
      {{DownloadState::Cancelled}, "Abgebrochen", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The four-argument form takes status, fetched bytes and speed from the caller, so the job
    // only supplies its request here and needs no status of its own.
    const JobBlock block = job_block(job(100, 100), c.status, 0, 0.0);
    EXPECT_EQ(block.name, "Sternenfeld 1.2");
    EXPECT_EQ(block.state, c.status.state);
    EXPECT_EQ(block.state_label, c.label);
    EXPECT_EQ(block.buttons, c.buttons);
  }
}

TEST(JobBlock, ProgressAndDetails) {
  struct Case {
    const char* what;
    // `fetch` is what the job has to load, `full` the size of the whole build, `done` what has
    // arrived. Percent and fraction are done out of fetch, and the delta part appears only when
    // fetch is smaller than full.
    std::uint64_t fetch, full, done;
    DownloadState state;
    double speed;
    float fraction;
    std::string percent, details;
  };
  // Some numbers traced: 29 of 100 must give 29%, though 0.29 * 100 falls just below 29 in double
  // arithmetic and would be cut to 28. With 6 MiB left at 0.9 MiB/s the 6.67 seconds show as 6. 2
  // GiB at 100 KiB/s take 20971 seconds, which is 5 hours and 49 minutes. With 150 of 100 bytes
  // done, the fraction stops at 1 and the remaining time at 0 instead of wrapping below zero.
  const Case cases[] = {
      {"nothing to fetch", 0, 0, 0, DownloadState::Installing, 0, 1.0f, "100%", "0 B von 0 B"},
      {"everything from the current installation", 0, 4 * MiB, 0, DownloadState::Done, 0, 1.0f, "100%",
       "0 B von 0 B  ·  Delta: 0 B statt 4.0 MB"},
      {"percent counted in whole numbers", 100, 100, 29, DownloadState::Paused, 500, 0.29f, "29%", "29 B von 100 B"},
      {"a paused job shows no speed", 10 * MiB, 10 * MiB, 4 * MiB, DownloadState::Paused, 2 * MiB, 0.4f, "40%",
       "4.0 MB von 10.0 MB"},
      {"speed still 0: no remaining time", 10 * MiB, 10 * MiB, 0, DownloadState::Downloading, 0, 0.0f, "0%",
       "0 B von 10.0 MB  ·  0 B/s"},
      {"1 byte per second is no estimate yet", 10 * MiB, 10 * MiB, 0, DownloadState::Downloading, 1.0, 0.0f, "0%",
       "0 B von 10.0 MB  ·  1 B/s"},
      {"remaining time, fraction dropped", 10 * MiB, 10 * MiB, 4 * MiB, DownloadState::Downloading, 0.9 * MiB, 0.4f,
       "40%", "4.0 MB von 10.0 MB  ·  921.6 KB/s  ·  noch 6 Sek."},
      {"more done than planned", 100, 100, 150, DownloadState::Downloading, 10, 1.0f, "100%",
       "150 B von 100 B  ·  10 B/s  ·  noch 0 Sek."},
      {"an update fetching 5 MiB of 2 GiB", 5 * MiB, 2 * GiB, MiB, DownloadState::Downloading, MiB, 0.2f, "20%",
       "1.0 MB von 5.0 MB  ·  1.0 MB/s  ·  noch 4 Sek.  ·  Delta: 5.0 MB statt 2.0 GB"},
      {"long remaining times in hours", 2 * GiB, 2 * GiB, 0, DownloadState::Downloading, 100 * KiB, 0.0f, "0%",
       "0 B von 2.0 GB  ·  100.0 KB/s  ·  noch 5 Std. 49 Min."},
      {"finished update keeps its delta", 5 * MiB, 2 * GiB, 5 * MiB, DownloadState::Done, 0, 1.0f, "100%",
       "5.0 MB von 5.0 MB  ·  Delta: 5.0 MB statt 2.0 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const JobBlock block = job_block(job(c.fetch, c.full), {c.state}, c.done, c.speed);
    // Compared with a small tolerance, since values such as 0.29 have no exact float.
    EXPECT_FLOAT_EQ(block.fraction, c.fraction);
    EXPECT_EQ(block.progress_label, c.percent);
    EXPECT_EQ(block.details, c.details);
  }
}

// The full size belongs to the build for the request's platform. Without such a build there is
// nothing to set against the 100 bytes to fetch, so the details end after the progress.
TEST(JobBlock, NoDeltaWithoutABuildForThePlatform) {
  InstallRequest r = request(100, 100);
  r.platform = "windows";  // the release has only a Linux build
  const JobBlock block = job_block(std::make_shared<DownloadJob>(r, 1), {DownloadState::Waiting}, 0, 0.0);
  EXPECT_EQ(block.details, "0 B von 100 B");
}

// A release's name and a server's error text may carry terminal escapes
// and NUL bytes; the window shows them escaped, as the tool does.
TEST(JobBlock, ControlCharactersFromTheServerAreShownEscaped) {
  InstallRequest r = request(100, 100);
  // The NUL is added as a single char. Inside a literal it would end the string at that point and
  // "Ende" would never get into the name.
  r.release.name = std::string("Böse\x1b[2J") + '\0' + "Ende";
  auto j = std::make_shared<DownloadJob>(r, 1);
  const JobBlock block = job_block(j, {DownloadState::Failed, "a\nb\x07"}, 0, 0.0);
  EXPECT_EQ(block.name, "Böse\\u001b[2J\\u0000Ende 1.2");
  EXPECT_EQ(block.state_label, "Fehler: a\\nb\\u0007");
  // The hex escape ends before the y, which is no hex digit, so the name is x, one escape
  // character, y. History names need the same escaping as job names, as they come from the same
  // releases.
  EXPECT_EQ(history_row(DownloadRecord{"x\x1by", 1, 0, 0, true}, 0).name, "x\\u001by");
}

TEST(JobBlock, ReadsTheJobsCounters) {
  auto j = job(10 * MiB, 10 * MiB);
  j->set_status({DownloadState::Downloading});
  j->done_bytes = 5 * MiB;
  // 1 MiB in half a second makes 2 MiB/s. The 5 MiB still to come would take 2.5 seconds, shown as
  // 2.
  j->add_speed_window(MiB, 0.5);  // the first window sets the speed
  // The one-argument form reads status, fetched bytes and speed from the job itself.
  const JobBlock block = job_block(j);
  EXPECT_EQ(block.job, j);
  EXPECT_EQ(block.progress_label, "50%");
  EXPECT_EQ(block.details, "5.0 MB von 10.0 MB  ·  2.0 MB/s  ·  noch 2 Sek.");
}

TEST(HistoryRow, Cells) {
  const std::uint64_t now = 1'700'000'000;
  struct Case {
    // Filled by position: name, bytes, seconds taken, end time in Unix seconds, success. Two more
    // may be left out: the bytes that really took those seconds, and whether the user cancelled.
    DownloadRecord record;
    HistoryRow row;
  };
  // The average is bytes by seconds, 10 MiB in 4 s being 2.5 MB/s, and a duration of zero or less
  // gives 0 B/s instead of a division. An end time of 0 reads "nie". The cancelled flag goes
  // before the missing success. For the resumed download the 10 MiB count, not the 100, which
  // would claim 25 MB/s.
  const Case cases[] = {
      {{"Sternenfeld 1.2", 10 * MiB, 4.0, now - 300, true}, {"Sternenfeld 1.2", "10.0 MB", "Ø 2.5 MB/s", "OK vor 5 Min."}},
      {{"Mond 0.1", 512, 0.0, now, false}, {"Mond 0.1", "512 B", "Ø 0 B/s", "Fehler gerade eben"}},
      {{"Rückwärts", 512, -3.0, now - 2 * 86400, false}, {"Rückwärts", "512 B", "Ø 0 B/s", "Fehler vor 2 Tagen"}},
      {{"Alt", 0, 1.0, 0, true}, {"Alt", "0 B", "Ø 0 B/s", "OK nie"}},
      // Cancelled by the user rather than failed.
      {{"Halt 2.0", 3 * MiB, 1.0, now - 60, false, std::nullopt, true},
       {"Halt 2.0", "3.0 MB", "Ø 3.0 MB/s", "Abgebrochen vor 1 Min."}},
      // Resumed after a restart: 90 MiB lay in the object store, 10 MiB took
      // the 4 seconds.
      {{"Weiter 1.0", 100 * MiB, 4.0, now, true, 10 * MiB}, {"Weiter 1.0", "100.0 MB", "Ø 2.5 MB/s", "OK gerade eben"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.name);
    EXPECT_EQ(history_row(c.record, now), c.row);
  }
}

TEST(HistoryRow, NewestFiftyOnTop) {
  std::vector<DownloadRecord> history;
  // Records are appended oldest first, so the newest fifty of sixty run from 60 down to 11.
  for (int i = 1; i <= 60; ++i) history.push_back({"Spiel " + std::to_string(i), 1, 1, 0, true});
  const auto rows = history_rows(history, 0);
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows.front().name, "Spiel 60");
  EXPECT_EQ(rows.back().name, "Spiel 11");
  EXPECT_TRUE(history_rows({}, 0).empty());
}

class DownloadsViewTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open() {
    // The old App has to end before the next one starts on the same data directory.
    app_.reset();
    app_ = test::start_app(test::app_context(home_.data_dir(), clock_, {}, [this] { ++repaints_; }));
  }
  std::filesystem::path config_file() const { return home_.data_dir() / "config.toml"; }
  // The speed limit as the next start reads it from the file.
  std::uint64_t saved_limit() const { return load_config(DataDir(home_.data_dir())).speed_limit_kib; }

  TempHome home_;
  FakeClock clock_;
  // Atomic because repaint requests also come from the task runner's threads, not just from the
  // test's own.
  std::atomic<int> repaints_{0};
  // Declared last so that it is destroyed first: the App uses the clock and the home, and its
  // repaint callback counts in repaints_.
  std::unique_ptr<App> app_;
};

TEST_F(DownloadsViewTest, NothingYet) {
  // The lock lives only to the end of this statement, so the view below can take a fresh copy of
  // the state.
  app_->services().state->lock()->total_downloaded = 3 * GiB;  // from earlier runs
  const DownloadsView v = downloads_view(app_->downloads());
  const std::array<ThroughputFigure, 4> figures = {{{"Aktuell", "0 B/s"},
                                                    {"Spitze (1 Min.)", "0 B/s"},
                                                    {"Diese Sitzung", "0 B"},
                                                    {"Insgesamt", "3.0 GB"}}};
  EXPECT_EQ(v.figures, figures);
  EXPECT_EQ(v.speed_limit_kib, 0u);
  EXPECT_TRUE(v.jobs.empty());
  EXPECT_FALSE(v.remove_finished);
  EXPECT_TRUE(v.history.empty());
}

TEST_F(DownloadsViewTest, FiguresFollowTheSamples) {
  auto j = job(10 * MiB, 10 * MiB);
  j->set_status({DownloadState::Downloading});
  app_->services().downloads->add_job(j);
  // Each round adds bytes, moves the clock by one second and then runs a frame, which takes the
  // sample; the order matters. The samples are 1, 3 and 2 MiB/s: the last is the current speed,
  // the highest the peak, and their 6 MiB the session's sum.
  for (std::uint64_t bytes : {MiB, 3 * MiB, 2 * MiB}) {
    app_->services().downloads->bytes_this_run += bytes;
    clock_.advance(1s);
    app_->begin_frame();
  }
  const DownloadsView v = downloads_view(app_->downloads());
  EXPECT_EQ(v.figures[0].value, "2.0 MB/s");
  EXPECT_EQ(v.figures[1].value, "3.0 MB/s");
  EXPECT_EQ(v.figures[2].value, "6.0 MB");
  EXPECT_EQ(v.figures[3].value, "0 B");  // nothing finished
}

TEST_F(DownloadsViewTest, NewestJobFirstAndRemoveFinished) {
  auto waiting = job(100, 100, 1), done = job(100, 100, 2), paused = job(100, 100, 3);
  waiting->set_status({DownloadState::Waiting});
  paused->set_status({DownloadState::Paused});
  // Installing still counts as unfinished, so at first no job can be removed.
  done->set_status({DownloadState::Installing});
  for (const auto& j : {waiting, done, paused}) app_->services().downloads->add_job(j);

  DownloadsView v = downloads_view(app_->downloads());
  ASSERT_EQ(v.jobs.size(), 3u);
  EXPECT_EQ(v.jobs[0].job, paused);
  EXPECT_EQ(v.jobs[2].job, waiting);
  EXPECT_FALSE(v.remove_finished);  // all unfinished

  // Each end state alone must offer the removal. The job is left Cancelled, and in that state it
  // is removed below.
  for (DownloadState finished : {DownloadState::Done, DownloadState::Failed, DownloadState::Cancelled}) {
    done->set_status({finished});
    EXPECT_TRUE(downloads_view(app_->downloads()).remove_finished) << static_cast<int>(finished);
  }
  const int before = repaints_;
  app_->downloads().remove_finished_jobs();
  EXPECT_GT(repaints_, before);
  v = downloads_view(app_->downloads());
  ASSERT_EQ(v.jobs.size(), 2u);
  EXPECT_EQ(v.jobs[0].job, paused);
  EXPECT_EQ(v.jobs[1].job, waiting);
  EXPECT_FALSE(v.remove_finished);
}

TEST_F(DownloadsViewTest, HistoryFromTheSharedStateNewestFirst) {
  {
    // The block gives the lock back before the view is taken; a view taken under the lock would
    // show the copy from before these records.
    auto state = app_->services().state->lock();
    for (int i = 1; i <= 60; ++i)
      append_history(*state, {"Spiel " + std::to_string(i), MiB, 1.0, clock_.unix_seconds() - 120, i % 2 == 0});
  }
  const auto rows = downloads_view(app_->downloads()).history;
  ASSERT_EQ(rows.size(), 50u);
  EXPECT_EQ(rows.front(), (HistoryRow{"Spiel 60", "1.0 MB", "Ø 1.0 MB/s", "OK vor 2 Min."}));
  // Row 1 is "Spiel 59", and odd numbers were recorded as failed.
  EXPECT_EQ(rows[1].status, "Fehler vor 2 Min.");
  EXPECT_EQ(rows.back().name, "Spiel 11");
  EXPECT_EQ(app_->services().state->lock()->history.size(), 60u);  // older records stay in the file
}

TEST_F(DownloadsViewTest, JobButtonsActAndAskForAFrame) {
  auto j = job(100, 100);
  app_->services().downloads->add_job(j);  // no worker runs it: it stays Waiting
  int before = repaints_;
  app_->downloads().pause_job(j);
  // Pausing takes effect within the call, so this needs no waiting, unlike the cancelling below.
  EXPECT_EQ(j->status().state, DownloadState::Paused);
  EXPECT_GT(repaints_, before);

  // Nothing fetched yet: "Abbrechen" cancels without asking, on the task
  // runner, which may remove the job's folder.
  before = repaints_;
  app_->downloads().request_cancel(j);
  EXPECT_FALSE(downloads_view(app_->downloads()).cancel_question);
  EXPECT_TRUE(wait_until([&] { return j->status().state == DownloadState::Cancelled; }));
  // Awaited separately, since the repaint request may come after the new status is visible.
  EXPECT_TRUE(wait_until([&] { return repaints_ > before; }));
}

// "Abbrechen" of a job that has fetched data asks once; "Weiterladen"
// keeps it, "Abbrechen" cancels. The question holds back the rest of a
// double click, so the second click cannot answer it.
TEST_F(DownloadsViewTest, CancellingFetchedDataAsksFirst) {
  auto j = job(100, 100);
  // Any fetched data makes the cancel ask first; the job in the test before had none and was
  // cancelled without a question.
  j->done_bytes = 40;
  app_->services().downloads->add_job(j);
  app_->downloads().request_cancel(j);
  EXPECT_EQ(downloads_view(app_->downloads()).cancel_question,
            "Download von Sternenfeld 1.2 abbrechen? Bereits geladene Daten werden gelöscht.");
  EXPECT_FALSE(app_->filter_mouse_button(true));  // the second click of the double click
  EXPECT_FALSE(app_->filter_mouse_button(false));

  app_->downloads().answer_cancel(false);  // "Weiterladen"
  EXPECT_FALSE(downloads_view(app_->downloads()).cancel_question);
  // Declining leaves the job in place, so the same request can be made again and asks anew.
  app_->downloads().request_cancel(j);
  app_->downloads().answer_cancel(true);
  EXPECT_FALSE(downloads_view(app_->downloads()).cancel_question);
  // The question is gone as soon as it is answered, but the cancelling itself ends later on
  // another thread.
  EXPECT_TRUE(wait_until([&] { return j->status().state == DownloadState::Cancelled; }));
}

// A save holding the shared state's lock (fsync on a slow disk) does not
// stop a frame: the views show the last copy meanwhile.
TEST_F(DownloadsViewTest, ViewsDoNotWaitForTheSharedStatesLock) {
  app_->services().state->lock()->history.push_back({"Vorher 1.0", 1, 1.0, 0, true});
  // This view also makes the copy that the view under the lock falls back on, with "Vorher 1.0" as
  // its only record.
  EXPECT_EQ(downloads_view(app_->downloads()).history.size(), 1u);
  {
    auto held = app_->services().state->lock();
    // Already in the shared state, yet it must not show until the lock is free again.
    held->history.push_back({"Während 1.0", 1, 1.0, 0, true});
    const auto view = downloads_view(app_->downloads());  // would wait forever if it took the lock
    ASSERT_EQ(view.history.size(), 1u);
    EXPECT_EQ(view.history[0].name, "Vorher 1.0");
  }
  // With the lock released, the next view takes a new copy and has both records.
  EXPECT_EQ(downloads_view(app_->downloads()).history.size(), 2u);
}

TEST_F(DownloadsViewTest, ResumeRunsTheJobAgainAndRetryAddsANewOne) {
  test::TempDir server;  // holds no objects: the transfer fails
  auto j = std::make_shared<DownloadJob>(request(100, 100, server.path().string()), 1);
  // Paused before it is added, so nothing runs it until resume_job.
  j->set_status({DownloadState::Paused});
  app_->services().downloads->add_job(j);
  int before = repaints_;
  app_->downloads().resume_job(j);
  EXPECT_GT(repaints_, before);
  ASSERT_TRUE(wait_until([&] { return j->status().state == DownloadState::Failed; }));
  const JobBlock failed = job_block(j);
  // A prefix test: rfind from position 0 matches only at the start. What follows is the transfer's
  // own error text, which is left open here.
  EXPECT_EQ(failed.state_label.rfind("Fehler: ", 0), 0u) << failed.state_label;
  EXPECT_EQ(labels(failed.buttons), std::vector<std::string>{"Erneut versuchen"});

  before = repaints_;
  app_->downloads().retry_job(j);
  EXPECT_GT(repaints_, before);
  // Planned again off the UI thread, then queued.
  ASSERT_TRUE(wait_until([&] { return app_->services().downloads->jobs().size() == 2u; }));
  const auto jobs = app_->services().downloads->jobs();
  // jobs() lists in the order of adding, so the replacement comes second there, while the view
  // puts it first.
  EXPECT_EQ(jobs[0], j);  // the failed one stays next to its replacement
  EXPECT_EQ(j->status().state, DownloadState::Failed);
  EXPECT_EQ(downloads_view(app_->downloads()).jobs[0].job, jobs[1]);
  // The server folder is a local of this test and goes before the fixture's App does, so the
  // second transfer has to end first.
  ASSERT_TRUE(wait_until([&] { return !is_unfinished(jobs[1]->status().state); }));
}

TEST_F(DownloadsViewTest, LimitButtonsTakeEffectAndAreSaved) {
  for (const SpeedLimitButton& b : speed_limit_buttons()) {
    SCOPED_TRACE(b.label);
    const int before = repaints_;
    // With false the value counts as final and is saved at once, not on a later release.
    app_->downloads().set_speed_limit(b.kib, false);
    EXPECT_EQ(app_->services().config.speed_limit_kib, b.kib);
    // The config counts in KiB and the transfers in bytes: 10240 KiB are 10485760 bytes.
    EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), b.kib * 1024);
    EXPECT_EQ(saved_limit(), b.kib);
    EXPECT_EQ(downloads_view(app_->downloads()).speed_limit_kib, b.kib);
    EXPECT_GT(repaints_, before);
  }
  EXPECT_EQ(speed_limit_buttons()[1], (SpeedLimitButton{"10 MB/s", 10240}));
}

TEST_F(DownloadsViewTest, DraggedLimitIsSavedOnRelease) {
  // With true the field is still being dragged: the limit applies at once and the saving is left
  // to release_speed_limit.
  app_->downloads().set_speed_limit(4000, true);
  app_->downloads().set_speed_limit(6400, true);
  // The limit follows the field at once …
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 6400u * 1024);
  EXPECT_EQ(app_->services().config.speed_limit_kib, 6400u);
  // … but the file is written only when the field is let go.
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  app_->downloads().release_speed_limit();
  // Only the last dragged value, 6400, ends up in the file.
  EXPECT_EQ(saved_limit(), 6400u);
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 6400u * 1024);

  // Letting go of a field that was not changed writes nothing.
  std::filesystem::remove(config_file());
  app_->downloads().release_speed_limit();
  EXPECT_FALSE(std::filesystem::exists(config_file()));

  // A typed value beyond the field's range stops at its end.
  app_->downloads().set_speed_limit(kSpeedLimitMaxKib + 1, false);
  // One above the maximum is cut to the maximum before it is saved.
  EXPECT_EQ(saved_limit(), kSpeedLimitMaxKib);
}

TEST_F(DownloadsViewTest, FailedSaveKeepsTheLimitForThisRun) {
  // The data directory cannot be created: its parent is a file.
  std::filesystem::create_directories(home_.path());
  // This works only because nothing has created the data directory yet; otherwise its parent would
  // be a folder and could not be written as a file.
  test::write_text(home_.data_dir().parent_path(), "kein Ordner");
  app_->downloads().set_speed_limit(1024, false);
  // The limit holds for the transfers although it could not be written.
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 1024u * 1024);
  app_->begin_frame();
  ASSERT_TRUE(app_->current_notice());
  EXPECT_TRUE(app_->current_notice()->is_error);
  // Only the start is compared, as the rest is the reason for the failure and may differ between
  // systems.
  EXPECT_EQ(app_->current_notice()->text.rfind("Einstellungen nicht gespeichert: ", 0), 0u)
      << app_->current_notice()->text;
}

}  // namespace
}  // namespace ludorin

// The library list's filter job: its rows replace the shown ones when they
// arrive, the previous rows stay until then, and rows for inputs that were
// superseded never show.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/library_list.h"
#include "core/task_runner.h"
#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::wait_until;

std::shared_ptr<const LibrarySnapshot> library(std::vector<std::string> names) {
  std::vector<LibraryEntry> entries;
  for (auto& name : names) entries.push_back(LibraryEntry{.id = "id-" + name, .name = std::move(name)});
  return make_library_snapshot(std::move(entries));
}

std::vector<std::string> names(const LibraryListView& view) {
  std::vector<std::string> out;
  for (const LibraryRow& row : view.rows) out.emplace_back(row.name);
  return out;
}

using Names = std::vector<std::string>;

// Libraries of three entries or more go to a job; every job waits at a gate
// until the test opens it, and the job's repaint request can be held too.
class LibraryFilterJob : public ::testing::Test {
 protected:
  ~LibraryFilterJob() override {
    job_gate_.open();
    repaint_gate_.open();
    runner_.stop_and_join();
  }

  void open_jobs() { job_gate_.open(); }

  // As a frame does: first what the job posted, then the rows for `in`.
  const LibraryListView& rows(LibraryList::Inputs in) {
    for (InboxMessage& message : inbox_->take()) list_.deliver(std::get<LibraryRowsFiltered>(std::move(message)));
    return list_.rows(std::move(in));
  }

  static LibraryList::Inputs inputs(std::shared_ptr<const LibrarySnapshot> lib, std::string search = "") {
    return LibraryList::Inputs{std::move(lib), std::move(search), LibraryFilter::All, {}, {}};
  }

  // Not std::latch: its wait misses the wake-up now and then in the
  // Windows build's C++ library (no futex there).
  test::Gate job_gate_;
  test::Gate repaint_gate_;
  std::atomic<bool> hold_repaint_{false};
  std::atomic<int> repaints_{0};
  std::atomic<int> jobs_started_{0};
  TaskRunner runner_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>([this] {
    ++repaints_;
    if (hold_repaint_) repaint_gate_.wait();
  });
  LibraryList list_{[this](std::string name, TaskRunner::Job job) {
                      ++jobs_started_;
                      runner_.start(std::move(name), [this, job = std::move(job)](std::stop_token stop) {
                        job_gate_.wait();
                        job(stop);
                      });
                    },
                    inbox_, 3};
};

TEST_F(LibraryFilterJob, RowsArriveAndReplaceThePreviousOnes) {
  {
    // Only the shown rows hold this library after the scope: they must stay readable.
    const auto small = library({"Alpha", "Beta"});
    EXPECT_EQ(names(rows(inputs(small))), (Names{"Alpha", "Beta"})) << "small: filtered at once";
    EXPECT_FALSE(list_.filtering());
  }
  const auto big = library({"Alpha", "Beta", "Gamma", "Delta", "Epsilon"});
  EXPECT_EQ(names(rows(inputs(big, "ta"))), (Names{"Alpha", "Beta"})) << "the job is held: previous rows";
  EXPECT_TRUE(list_.filtering());
  EXPECT_EQ(names(rows(inputs(big, "ta"))), (Names{"Alpha", "Beta"}));

  open_jobs();
  EXPECT_TRUE(wait_until([&] { return !rows(inputs(big, "ta")).rows.empty() && !list_.filtering(); }));
  EXPECT_EQ(names(rows(inputs(big, "ta"))), (Names{"Beta", "Delta"}));
  EXPECT_EQ(rows(inputs(big, "ta")).source, big);
  EXPECT_GE(repaints_.load(), 1) << "the job asks for the frame that shows its rows";
  EXPECT_EQ(list_.rebuilds(), 2u);
}

TEST_F(LibraryFilterJob, KeystrokesWhileAJobRunsQueueOnlyTheNewest) {
  const auto big = library({"Sternenfeld", "Nordstern", "Sterntaler", "Mondlicht"});
  for (const char* search : {"s", "st", "ste", "ster", "stern"}) {
    EXPECT_TRUE(rows(inputs(big, search)).rows.empty()) << search << ": still the first, empty rows";
  }
  EXPECT_EQ(jobs_started_.load(), 1) << "one job, not one per keystroke";
  open_jobs();
  EXPECT_TRUE(wait_until([&] { return !rows(inputs(big, "stern")).rows.empty(); }));
  EXPECT_EQ(names(rows(inputs(big, "stern"))), (Names{"Sternenfeld", "Nordstern", "Sterntaler"}));
}

TEST_F(LibraryFilterJob, RowsForSupersededInputsNeverShow) {
  const auto big = library({"Alpha", "Beta", "Gamma"});
  const auto small = library({"Omega"});
  EXPECT_TRUE(rows(inputs(big)).rows.empty());
  EXPECT_EQ(names(rows(inputs(small))), Names{"Omega"});
  open_jobs();
  EXPECT_TRUE(wait_until([&] { return runner_.running() == 0; }));
  EXPECT_EQ(names(rows(inputs(small))), Names{"Omega"}) << "the big library's rows are stale";
  EXPECT_FALSE(list_.filtering());
  EXPECT_EQ(repaints_.load(), 0) << "stale rows ask for no frame";
}

TEST_F(LibraryFilterJob, ABusyJobTakesOnlyTheNewestInputsNext) {
  const auto big = library({"Alpha", "Beta", "Gamma", "Delta"});
  hold_repaint_ = true;
  open_jobs();
  EXPECT_TRUE(rows(inputs(big, "alpha")).rows.empty());
  // The job has put its rows out and waits in its repaint request.
  ASSERT_TRUE(wait_until([&] { return repaints_.load() == 1; }));
  EXPECT_EQ(names(rows(inputs(big, "beta"))), Names{"Alpha"}) << "delivered before \"beta\" came";
  EXPECT_EQ(names(rows(inputs(big, "gamma"))), Names{"Alpha"});
  hold_repaint_ = false;
  repaint_gate_.open();
  EXPECT_TRUE(wait_until([&] { return runner_.running() == 0; }));
  EXPECT_EQ(names(rows(inputs(big, "gamma"))), Names{"Gamma"});
  EXPECT_EQ(repaints_.load(), 2) << "\"beta\" was never filtered";
  EXPECT_EQ(jobs_started_.load(), 1);
}

// Through App, with a library the job filters: the arrow keys walk the rows
// the job delivered.
TEST(LibraryFilterJobInApp, ArrowKeysWalkTheDeliveredRows) {
  std::vector<LibraryEntry> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back(LibraryEntry{.id = "spiel-" + std::to_string(i), .name = "Spiel " + std::to_string(i)});
  test::TempHome home;
  test::FakeClock clock;
  App app(AppContext{home.data_dir(), [] {}, &clock,
                     [entries](const Config&, std::stop_token) { return entries; }});
  auto settled = [&] {
    app.begin_frame();
    app.library().rows();
    return !app.library().scan_running() && !app.library().filtering();
  };
  ASSERT_TRUE(wait_until(settled));
  EXPECT_EQ(app.library().rows().rows.size(), 3000u);

  app.library().view_state().search_text = "spiel 299";  // 299, 2990 … 2999
  ASSERT_TRUE(wait_until(settled));
  ASSERT_EQ(app.library().rows().rows.size(), 11u);
  app.library().move_selection(1);
  app.library().move_selection(1);
  EXPECT_EQ(app.library().view_state().selected, "spiel-2990");
}

}  // namespace
}  // namespace ludorin

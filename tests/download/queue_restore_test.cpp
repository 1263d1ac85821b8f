// The download queue across runs: the unfinished jobs kept in "queue.json"
// come back at the next start, in order, planned again against what the
// server serves and what is installed then.
#include <gtest/gtest.h>

#include <atomic>

#include "download/download_manager.h"
#include "download/object_store.h"
#include "install/installed_index.h"
#include "server/verified_release.h"
#include "signed_release_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::wait_until;

// Plays one or more runs of the program against a local signed server and real folders, then
// compares the states the jobs reach with what the queue file holds. Each Run has its own runner,
// state and manager, while the data directory, games folder, server and HTTP client belong to the
// fixture. A later Run in the same test therefore knows only what is on disk. Tests fill the queue
// by enqueueing jobs or by writing the file themselves, and call restore_queue() on a new Run
// before they look at its jobs. Outcomes are mostly polled, since workers bring them about.
class QueueRestore : public ::testing::Test {
 protected:
  // One run of the program: its own runner and manager over the same data
  // directory.
  struct Run {
    // The workers go before what they use.
    ~Run() { tasks.stop_and_join(); }
    // Declared first and so destroyed last: member destruction alone would take the manager and
    // the state away before the runner, which is why ~Run joins the workers itself.
    TaskRunner tasks;
    SharedState state;
    RunningIds running;
    std::unique_ptr<DownloadManager> manager;
  };

  // Leaves the queue file unread; a test that wants the old jobs back calls restore_queue(). The
  // Run lives on the heap, so the members handed to the manager keep their addresses when it is
  // returned.
  std::unique_ptr<Run> start_run() {
    auto run = std::make_unique<Run>();
    DownloadManagerOptions options;
    options.http = &http;
    options.state_file = data;
    options.queue_file = data;
    options.downloads_dir = data.downloads_path();
    run->manager = std::make_unique<DownloadManager>(run->state, run->running, [] {}, run->tasks, options);
    run->manager->set_trusted_keys({server.public_key()});
    return run;
  }
  // Fetches and verifies the manifest over HTTP, so `id` must be published first, and the call
  // itself adds to the server's request count.
  InstallRequest planned(const std::string& id) {
    auto release = fetch_verified_release(parse_server_address(server.url()), id, {server.public_key()});
    EXPECT_TRUE(release) << release.error().text();
    auto request = plan_install(games, server.url(), *release, false);
    EXPECT_TRUE(request) << request.error().text();
    return *request;
  }
  // Name, address and folder match what publish() and planned() use, so a record serves both as
  // hand-written input and as the expected form of an enqueued job.
  QueuedJob record(const std::string& id, const std::string& version, QueuedState state, std::string error = {}) {
    return QueuedJob{id, "Demo", version, server.url(), games.string(), false, state, std::move(error)};
  }
  static bool reaches(const std::shared_ptr<DownloadJob>& job, DownloadState s) {
    return wait_until([&] { return job->status().state == s; });
  }
  std::vector<QueuedJob> on_disk() { return read_queue(data).value; }
  // The worker writes the file right after it sets the job's outcome.
  bool comes_to(const std::vector<QueuedJob>& expected) {
    return wait_until([&] { return on_disk() == expected; });
  }

  // Declared before `data` and `games`, whose paths are built from it.
  test::TempDir dir;
  const DataDir data{dir / "data"};
  const fs::path games = dir / "spiele";
  test::SignedReleaseServer server;
  HttpClient http;  // waits for data as long as the program does
  const std::string a = std::string(5000, 'a'), b = std::string(40'000, 'b'), c = std::string(3000, 'c');
};

TEST_F(QueueRestore, AJobInterruptedByClosingContinuesInTheNextRunWithoutFetchingAgain) {
  server.publish("demo", "1.0", {{"bin/a", a}, {"daten/b", b}, {"daten/c", c}});
  // The first answer for b stops halfway and stays silent.
  std::atomic<bool> cut{false};
  server.on_object([&](const std::string& content, const test::ObjectServer::Request&,
                       test::ObjectServer::Reply& reply) {
    // Only the first request for b is cut. For a and c the test stops before exchange(), so they
    // leave the flag alone; a later request for b finds it set and gets the server's normal
    // answer.
    if (content != b || cut.exchange(true)) return false;
    reply.head(200, static_cast<long long>(b.size()));
    // With 5000 bytes of a and 3000 of c this makes the 28'000 waited for below, and it is where
    // the second run's range has to begin.
    reply.send(b.substr(0, 20'000));
    reply.hold();
    return true;
  });
  {
    auto first = start_run();
    auto job = first->manager->enqueue_install(planned("demo"));
    // a and c arrive beside the held b.
    ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == 28'000; }));
    ASSERT_EQ(on_disk(), std::vector<QueuedJob>{record("demo", "1.0", QueuedState::Waiting)});
    // Joined here rather than left to ~Run, so the next check reads the file after the workers
    // have ended. Closing must leave the job Waiting, neither paused nor failed.
    first->tasks.stop_and_join();  // the window closes
    EXPECT_EQ(on_disk(), std::vector<QueuedJob>{record("demo", "1.0", QueuedState::Waiting)});
  }
  // Taken after planned() and the first run, so that only the second run's requests make a
  // difference.
  const int manifests_before = server.count("/demo/latest.json");

  auto second = start_run();
  EXPECT_FALSE(second->manager->restore_queue());
  const auto jobs = second->manager->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Done)) << jobs[0]->status().message;

  const auto object = [&](const std::string& content) { return "/demo/objects/" + ludorin::sha256_hex(content); };
  // a and c were complete before the close and are not asked for again; b is asked for once in
  // each run.
  EXPECT_EQ(server.count(object(a)), 1);
  EXPECT_EQ(server.count(object(b)), 2);
  EXPECT_EQ(server.count(object(c)), 1);
  bool continued = false;
  // Two requests for b could also mean a restart from zero; the range shows that the second went
  // on after the 20'000 bytes kept.
  for (const auto& r : server.http().requests()) continued |= r.target == object(b) && r.range == "bytes=20000-";
  EXPECT_TRUE(continued);
  EXPECT_EQ(server.count("/demo/latest.json"), manifests_before + 1);  // planned again
  EXPECT_EQ(test::read_text(games / "demo" / "daten" / "b"), b);
  EXPECT_TRUE(comes_to({}));
}

TEST_F(QueueRestore, AVersionGoneFromTheServerInstallsTheCurrentOneAndSaysSo) {
  server.publish("demo", "1.1", {{"bin/a", a}});
  ASSERT_TRUE(write_queue(data, {"demo"}, {record("demo", "1.0", QueuedState::Waiting)}));
  auto run = start_run();
  run->manager->restore_queue();
  const auto jobs = run->manager->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Done)) << jobs[0]->status().message;
  EXPECT_EQ(jobs[0]->note(), "Version 1.0 nicht mehr auf dem Server – installiert wird 1.1");
  EXPECT_EQ(jobs[0]->name(), "Demo 1.1");
  EXPECT_EQ(read_installed_index(games / "demo")->version, "1.1");
  EXPECT_EQ(run->state.lock()->history.back().name, "Demo 1.1");
}

TEST_F(QueueRestore, AServerServingLessThanWasQueuedIsNotFollowedBack) {
  server.publish("demo", "0.9", {{"bin/a", a}});
  // The served 0.9 is signed with the key the run trusts, so it is the lower version, not the
  // signature, that has to stop it.
  ASSERT_TRUE(write_queue(data, {"demo"}, {record("demo", "1.0", QueuedState::Waiting)}));
  auto run = start_run();
  run->manager->restore_queue();
  const auto jobs = run->manager->jobs();
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Failed));
  EXPECT_EQ(jobs[0]->status().message, "Server liefert eine ältere Version als zuvor (0.9)");
  EXPECT_FALSE(fs::exists(games / "demo"));
}

TEST_F(QueueRestore, PausedStaysPausedAndFailedKeepsItsErrorUntilTriedAgain) {
  server.publish("demo", "1.0", {{"bin/a", a}});
  server.publish("zwei", "2.0", {{"bin/c", c}});
  ASSERT_TRUE(write_queue(data, {"zwei", "demo"},
                          {record("zwei", "2.0", QueuedState::Paused),
                           record("demo", "1.0", QueuedState::Failed, "Server nicht erreichbar")}));
  auto run = start_run();
  run->manager->restore_queue();
  auto jobs = run->manager->jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0]->status(), (JobStatus{DownloadState::Paused}));
  EXPECT_EQ(jobs[1]->status(), (JobStatus{DownloadState::Failed, "Server nicht erreichbar"}));
  EXPECT_EQ(jobs[0]->name(), "Demo 2.0");
  // Checked before the retry: restoring a paused or failed job asks the server for nothing, not
  // even the manifest.
  EXPECT_TRUE(server.http().requests().empty());

  // The retry hands back the job to follow from here on, so the test waits on `again` and not on
  // jobs[1].
  auto again = run->manager->retry_job(jobs[1]);
  ASSERT_TRUE(again);
  ASSERT_TRUE(reaches(again, DownloadState::Done)) << again->status().message;
  // The failure is history now; the paused job is still there.
  EXPECT_TRUE(comes_to({record("zwei", "2.0", QueuedState::Paused)})) << render_queue(on_disk());

  run->manager->resume_job(jobs[0]);
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Done)) << jobs[0]->status().message;
  EXPECT_TRUE(comes_to({}));
}

TEST_F(QueueRestore, AUserPauseIsKeptAsPausedAndACancelDropsTheJob) {
  server.publish("demo", "1.0", {{"bin/a", a}});
  server.publish("zwei", "2.0", {{"bin/c", c}});
  auto run = start_run();
  run->manager->apply_download_settings(0, 1);
  // Holds every object request, so neither job can finish while the file is checked. Manifests do
  // not pass through the hook, so planned() still gets its answers.
  server.on_object([&](const std::string&, const test::ObjectServer::Request&, test::ObjectServer::Reply& reply) {
    reply.hold();
    return true;
  });
  auto first = run->manager->enqueue_install(planned("demo"));
  auto second = run->manager->enqueue_install(planned("zwei"));
  run->manager->pause_job(second);
  // Read once, without polling: enqueueing and pausing must have reached the file by the time the
  // calls return.
  EXPECT_EQ(on_disk(), (std::vector<QueuedJob>{record("demo", "1.0", QueuedState::Waiting),
                                               record("zwei", "2.0", QueuedState::Paused)}));
  run->manager->cancel_job(first);
  ASSERT_TRUE(reaches(first, DownloadState::Cancelled));
  EXPECT_TRUE(comes_to({record("zwei", "2.0", QueuedState::Paused)})) << render_queue(on_disk());
}

TEST_F(QueueRestore, AReleaseInstalledBeforeTheCrashIsNotInstalledAgain) {
  server.publish("demo", "1.0", {{"bin/a", a}});
  {
    // The scope ends this run and its workers before the queue file is rewritten, so nothing
    // writes over the staged record.
    auto run = start_run();
    auto job = run->manager->enqueue_install(planned("demo"));
    ASSERT_TRUE(reaches(job, DownloadState::Done));
  }
  // Killed between the install and the write that drops the job.
  ASSERT_TRUE(write_queue(data, {"demo"}, {record("demo", "1.0", QueuedState::Waiting)}));
  // Baselines from the first install: fetching again would raise the count, and writing the file
  // anew would change its time.
  const int objects = server.object_requests();
  const auto installed = fs::last_write_time(games / "demo" / "bin" / "a");

  auto run = start_run();
  run->manager->restore_queue();
  const auto jobs = run->manager->jobs();
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Done)) << jobs[0]->status().message;
  EXPECT_EQ(server.object_requests(), objects);
  EXPECT_EQ(fs::last_write_time(games / "demo" / "bin" / "a"), installed);
  EXPECT_FALSE(fs::exists(games / "demo.old"));
  EXPECT_TRUE(comes_to({}));
}

TEST_F(QueueRestore, AServerThatCannotBeReachedFailsTheRestoredJobWithItsReason) {
  // Nothing is published, so the server does answer, but with 404 for the manifest; that is the
  // reason looked for in the message.
  ASSERT_TRUE(write_queue(data, {"demo"}, {record("demo", "1.0", QueuedState::Waiting)}));
  auto run = start_run();
  run->manager->restore_queue();
  const auto jobs = run->manager->jobs();
  ASSERT_TRUE(reaches(jobs[0], DownloadState::Failed));
  EXPECT_NE(jobs[0]->status().message.find("404"), std::string::npos) << jobs[0]->status().message;
  // Built from the message the job shows, so the file must keep the same text. Unlike a finished
  // or cancelled job, a failed one stays in the queue.
  auto failed = record("demo", "1.0", QueuedState::Failed, jobs[0]->status().message);
  EXPECT_TRUE(comes_to({failed})) << render_queue(on_disk());
}

}  // namespace
}  // namespace ludorin

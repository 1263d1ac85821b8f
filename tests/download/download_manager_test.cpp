/*
 * Drives a DownloadManager from enqueue to final state with real worker threads, a temporary
 * directory and a fake install step. A test builds a request, usually through folder_release,
 * which also puts the objects on a folder server, enqueues it and polls the job until the wanted
 * state appears. After that it reads the job's counters, the records in the shared state and the
 * job folder. Holding an id in the fake installer freezes its job in Installing, so slots stay
 * occupied and the queue order can be checked without races. The tests for pausing, cancelling and
 * stalling mid-transfer use an HTTP server that goes silent halfway instead. Workers use the
 * fixture's members by reference, so they have to be joined before those members are destroyed.
 */
#include "download/download_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "core/format.h"
#include "download/object_store.h"
#include "object_server.h"
#include "platform/file_lock.h"
#include "platform/system.h"
#include "platform/utf8_path.h"
#include "server/sha256.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ObjectServer;
using test::wait_until;

// Stands in for install_release: checks that every object of the fetch
// list is in the job folder with the right digest, and can hold an
// install until the test lets it finish.
class FakeInstaller {
 public:
  // The returned function captures this and runs on a worker thread, so the FakeInstaller has to
  // outlive the workers. The fixture's destructor joins them first.
  Installer function() {
    return [this](const InstallRequest& request, const fs::path& folder, const FetchObject&) -> Status {
      // The wait below gives the mutex up, so several jobs can be held in Installing at the same
      // time. The digest checks after it run under the lock, one install after the other.
      std::unique_lock lock(mutex_);
      // The id is noted before the wait, so calls() lists installs in the order they began,
      // including those still held.
      calls_.push_back(request.release.id);
      changed_.notify_all();
      // The condition is checked before sleeping and after each notification. An id released
      // before its install begins therefore passes straight through, and open_ overrides the held
      // ids.
      changed_.wait(lock, [&] { return open_ || !held_.contains(request.release.id); });
      for (const FileEntry& entry : request.fetch_list) {
        // Hashing the file under its final name proves that the run has published it. An object
        // still under its partial name would fail the job here.
        auto digest = sha256_file(object_path(folder, entry));
        if (!digest || digest->sha256 != entry.sha256) return fail("Objekt fehlt: " + entry.path);
      }
      if (auto it = failures_.find(request.release.id); it != failures_.end()) {
        std::string message = it->second;
        // A planned failure serves one install and is then dropped, so the retry of the same id
        // succeeds. The message is moved out first because erase destroys it.
        failures_.erase(it);
        return fail(std::move(message));
      }
      return {};
    };
  }
  // Takes effect only on installs that have not passed the wait yet, so tests call it before they
  // enqueue the id.
  void hold(const std::string& id) {
    std::lock_guard lock(mutex_);
    held_.insert(id);
  }
  // Lets this id through, now or later; releasing an id that is not held changes nothing.
  void release(const std::string& id) {
    std::lock_guard lock(mutex_);
    held_.erase(id);
    changed_.notify_all();
  }
  // Cannot be undone: nothing sets open_ back to false, so later holds have no effect.
  void release_all() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // The next install of `id` fails with `message`.
  void fail_next(const std::string& id, std::string message) {
    // A second call before the install replaces the message instead of queueing another failure.
    std::lock_guard lock(mutex_);
    failures_[id] = std::move(message);
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Guards all the members below, which the test thread and the workers both use.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  std::set<std::string> held_;
  std::map<std::string, std::string> failures_;
  bool open_ = false;
};

// Owns what the manager and its workers refer to. The manager is declared last and so destroyed
// first, while the state, the installer and the runner it was given still exist.
class DownloadQueue : public ::testing::Test {
 protected:
  ~DownloadQueue() override {
    // Held installs have to go on first: joining would otherwise wait forever for a worker that
    // sleeps in the fake installer. Both steps run in the destructor's body, before a member is
    // destroyed.
    installer.release_all();
    tasks.stop_and_join();
  }

  // Builds the manager with the fixture's parts. The HTTP client is filled in only if the caller
  // gave none; the other fields set here overwrite the caller's, while free_space and start_thread
  // pass through. It replaces the manager from SetUp, so tests call it before they enqueue
  // anything.
  void make_manager(DownloadManagerOptions extra = {}) {
    extra.clock = &rig.clock;
    if (extra.http == nullptr) extra.http = &rig.http;
    extra.state_file = data;
    extra.installer = installer.function();
    extra.downloads_dir = downloads;
    // Counts the reports of finished installs, so a test can tell that a failed run made none.
    extra.installed = [this] { ++installs_reported; };
    manager = std::make_unique<DownloadManager>(state, running, [this] { ++repaints; }, tasks, std::move(extra));
  }
  void SetUp() override { make_manager(); }

  // A release of `id` on the folder server with one object per content.
  InstallRequest folder_release(const std::string& id, const std::vector<std::string>& contents) {
    // The files are named datei0.bin, datei1.bin and so on by their index. Empty contents give an
    // empty fetch list, so the job has nothing to transfer and goes on to its install.
    std::vector<FileEntry> files;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      test::publish(server_dir, id, contents[i]);
      files.push_back(test::entry_for("datei" + std::to_string(i) + ".bin", contents[i]));
    }
    return test::request_for(id, server_dir.string(), files);
  }
  // Polls the status, so a short state can slip by between two polls. Tests that wait for
  // Installing therefore hold the install first.
  static bool reaches(const std::shared_ptr<DownloadJob>& job, DownloadState s) {
    return wait_until([&] { return job->status().state == s; });
  }
  // Copies the records while the temporary lock lives, so the caller can look at them without
  // blocking a worker.
  std::vector<DownloadRecord> history() { return state.lock()->history; }
  fs::path folder_of(const std::string& id) const { return job_folder(downloads, id); }

  test::TempDir dir;
  const fs::path server_dir = dir / "server";
  const DataDir data{dir / "data"};
  const fs::path downloads = dir / "data" / "downloads";
  test::TransferRig rig;
  SharedState state;
  RunningIds running;
  FakeInstaller installer;
  // Atomic because the manager's callbacks may run on worker threads while the test reads the
  // counters.
  std::atomic<int> repaints{0};
  std::atomic<int> installs_reported{0};
  TaskRunner tasks;
  std::unique_ptr<DownloadManager> manager;
};

TEST_F(DownloadQueue, FetchesInstallsRecordsAndCleansUp) {
  const std::string a = test::object_bytes(100'000), b = test::object_bytes(3000, 2);
  auto job = manager->enqueue_install(folder_release("spiel", {a, b}));
  ASSERT_TRUE(job);
  EXPECT_EQ(job->name(), "Spiel 1.0");
  EXPECT_EQ(job->number, 1u);
  EXPECT_EQ(job->total_bytes, 103'000u);
  // The checks below follow without another wait. They need the folder removed, the record saved
  // and the install reported before the state turns Done.
  ASSERT_TRUE(reaches(job, DownloadState::Done));

  EXPECT_EQ(installer.calls(), std::vector<std::string>{"spiel"});
  EXPECT_EQ(job->done_bytes.load(), 103'000u);
  EXPECT_EQ(manager->bytes_this_run.load(), 103'000u);
  EXPECT_FALSE(fs::exists(folder_of("spiel")));
  EXPECT_EQ(installs_reported.load(), 1);
  EXPECT_EQ(job->speed(), 0.0);
  const auto records = history();
  ASSERT_EQ(records.size(), 1u);
  // The rig's clock has not moved during the transfer, so the record carries its present time and
  // a speed of 0.
  EXPECT_EQ(records[0], (DownloadRecord{"Spiel 1.0", 103'000, 0.0, rig.clock.unix_seconds(), true}));
  EXPECT_EQ(state.lock()->total_downloaded, 103'000u);
  EXPECT_EQ(load_state(data).history, records);  // saved
}

TEST_F(DownloadQueue, EmptyFetchListStillInstalls) {
  auto job = manager->enqueue_install(test::request_for("spiel", server_dir.string(), {}));
  ASSERT_TRUE(reaches(job, DownloadState::Done));
  EXPECT_EQ(installer.calls().size(), 1u);
}

TEST_F(DownloadQueue, ObjectsAlreadyStoredCountFromTheStartAndAreNotFetched) {
  const std::string a = test::object_bytes(5000);
  // The server folder does not exist, so an attempt to fetch would fail the job. Reaching Done
  // shows that the stored object was enough.
  InstallRequest request = test::request_for("spiel", (dir / "kein-server").string(), {test::entry_for("a", a)});
  // Written under its final name before the job is enqueued. The bytes have to be right as well,
  // since the fake installer hashes them.
  test::write_text(object_path(folder_of("spiel"), request.fetch_list[0]), a);
  auto job = manager->enqueue_install(std::move(request));
  ASSERT_TRUE(reaches(job, DownloadState::Done));
  EXPECT_EQ(job->done_bytes.load(), 5000u);
  EXPECT_EQ(manager->bytes_this_run.load(), 0u);
  // Its record says that none of it was fetched: no speed to show.
  ASSERT_EQ(history().size(), 1u);
  // The two fields differ on purpose: bytes is the job's whole size of 5000, transferred only what
  // this run fetched, which is 0.
  EXPECT_EQ(history()[0].bytes, 5000u);
  EXPECT_EQ(history()[0].transferred, 0u);
}

// Objects finished before a run ends early get their names then, so the
// next run neither fetches nor hashes them again.
TEST_F(DownloadQueue, AFailedRunKeepsTheObjectsItFinishedUnderTheirNames) {
  const std::string a = test::object_bytes(5000), b = test::object_bytes(3000, 2);
  InstallRequest request = folder_release("spiel", {a, b});
  // A copy, because the request is moved into the queue below and the paths are needed afterwards.
  const FileEntry first = request.fetch_list[0];
  // The release still lists the second object but the server no longer has it, so its transfer
  // fails after the first has finished.
  fs::remove(server_dir / "spiel" / "objects" / request.fetch_list[1].sha256);
  // One transfer at a time: the first object is whole before the second
  // fails (beside it, its transfer would be halted as a partial file).
  manager->apply_download_settings(0, 2, 1);
  auto job = manager->enqueue_install(std::move(request));
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(installs_reported.load(), 0);
  // The final name and the missing partial file together show that the first object was published
  // although the run failed.
  EXPECT_EQ(test::read_text(object_path(folder_of("spiel"), first)), a);
  EXPECT_FALSE(fs::exists(partial_path(folder_of("spiel"), first)));
}

TEST_F(DownloadQueue, APausedRunKeepsTheObjectsItFinishedUnderTheirNames) {
  const std::string a = test::object_bytes(5000), b = test::object_bytes(40'000, 2);
  const FileEntry first = test::entry_for("a.bin", a), second = test::entry_for("b.bin", b);
  // The first object is served whole. The second gets a head announcing 40'000 bytes, then 20'000
  // of them, then silence with the connection left open.
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    if (request.target.ends_with(first.sha256)) return ObjectServer::serve(a, request, reply);
    reply.head(200, static_cast<long long>(b.size()));
    reply.send(b.substr(0, 20'000));
    reply.hold();
  });
  HttpClient patient;  // only the pause ends the silent transfer
  // Needed here because the rig's own client gives up after 200 ms of silence, which would turn
  // the pause into a failure.
  make_manager({.http = &patient});
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), {first, second}));
  // 5000 bytes of the whole object plus 20'000 of the second make 25'000, so both transfers have
  // come as far as they can.
  ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == 25'000; }));
  manager->pause_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Paused));
  // Joins the worker before the files are checked and before the local client and server, which it
  // uses, go out of scope.
  tasks.stop_and_join();

  EXPECT_EQ(test::read_text(object_path(folder_of("spiel"), first)), a);
  EXPECT_FALSE(fs::exists(partial_path(folder_of("spiel"), first)));
  EXPECT_EQ(fs::file_size(partial_path(folder_of("spiel"), second)), 20'000u);
}

TEST_F(DownloadQueue, AnIdWithAnUnfinishedJobIsQueuedOnce) {
  // Held in Installing, the first job stays unfinished while the same id is enqueued again.
  installer.hold("spiel");
  auto first = manager->enqueue_install(folder_release("spiel", {}));
  // A refused request gives an empty pointer and adds nothing to the list of jobs.
  EXPECT_FALSE(manager->enqueue_install(folder_release("spiel", {})));
  EXPECT_EQ(manager->jobs().size(), 1u);
  EXPECT_TRUE(manager->has_unfinished_job("spiel"));

  installer.release("spiel");
  ASSERT_TRUE(reaches(first, DownloadState::Done));
  EXPECT_FALSE(manager->has_unfinished_job("spiel"));
  auto again = manager->enqueue_install(folder_release("spiel", {}));
  ASSERT_TRUE(again);
  // The next number is 2 and not 3, so the refused request used none up.
  EXPECT_EQ(again->number, 2u);
}

TEST_F(DownloadQueue, OneSlotRunsJobsStrictlyInQueueOrder) {
  // The second argument is the number of jobs that may run at once.
  manager->apply_download_settings(0, 1);
  for (const char* id : {"a", "b", "c"}) installer.hold(id);
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  auto c = manager->enqueue_install(folder_release("c", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Installing));
  // An installing job still occupies its slot, so with one slot neither b nor c may begin.
  EXPECT_EQ(b->status().state, DownloadState::Waiting);
  EXPECT_EQ(c->status().state, DownloadState::Waiting);
  EXPECT_TRUE(manager->any_job_active());

  // c is let through at once, but must still wait for b.
  installer.release("c");
  installer.release("a");
  // b is still held, which keeps the one slot taken and makes the check on c independent of
  // timing.
  ASSERT_TRUE(reaches(b, DownloadState::Installing));
  EXPECT_EQ(c->status().state, DownloadState::Waiting);
  installer.release("b");
  ASSERT_TRUE(reaches(c, DownloadState::Done));
  EXPECT_EQ(installer.calls(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(manager->any_job_active());
}

TEST_F(DownloadQueue, RaisingTheSlotCountStartsTheFrontJobs) {
  manager->apply_download_settings(0, 1);
  for (const char* id : {"a", "b", "c", "d"}) installer.hold(id);
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  auto c = manager->enqueue_install(folder_release("c", {}));
  auto d = manager->enqueue_install(folder_release("d", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Installing));

  // Going from one slot to three leaves a where it is and adds two places. b and c take them from
  // the front, and d, the fourth, stays waiting.
  manager->apply_download_settings(0, 3);
  ASSERT_TRUE(reaches(b, DownloadState::Installing));
  ASSERT_TRUE(reaches(c, DownloadState::Installing));
  EXPECT_EQ(d->status().state, DownloadState::Waiting);
  // Ending a frees one of the three slots, and d is next in line.
  installer.release("a");
  ASSERT_TRUE(reaches(d, DownloadState::Installing));
}

TEST_F(DownloadQueue, AJobPausedWhileWaitingLeavesTheQueueAndResumesAtItsBack) {
  manager->apply_download_settings(0, 1);
  installer.hold("a");
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Installing));

  // b has not begun, so there is no transfer to wind down and its state is checked without
  // waiting.
  manager->pause_job(b);
  EXPECT_EQ(b->status().state, DownloadState::Paused);  // at once
  installer.hold("c");
  auto c = manager->enqueue_install(folder_release("c", {}));
  // c was enqueued while b was paused, so b now lines up behind it.
  manager->resume_job(b);
  EXPECT_EQ(b->status().state, DownloadState::Waiting);
  // The list keeps the order of enqueueing, a, b, c, although the jobs will run as a, c, b. The
  // two orders are separate.
  EXPECT_EQ(manager->jobs(), (std::vector<std::shared_ptr<DownloadJob>>{a, b, c}));

  installer.release("a");
  ASSERT_TRUE(reaches(c, DownloadState::Installing));
  EXPECT_EQ(b->status().state, DownloadState::Waiting);
  installer.release("c");
  ASSERT_TRUE(reaches(b, DownloadState::Done));
  // Pausing and resuming keep the same job with its old number; only a new job gets a new one.
  EXPECT_EQ(b->number, 2u);
  EXPECT_EQ(installer.calls(), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(DownloadQueue, CancellingAPausedJobRemovesItsFolderWithoutARecord) {
  manager->apply_download_settings(0, 1);
  installer.hold("a");
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Installing));
  manager->pause_job(b);
  // Gives the cancel something to remove, as if an earlier run had left a partial file.
  test::write_text(folder_of("b") / "teil.part", "angefangen");

  manager->cancel_job(b);
  EXPECT_EQ(b->status().state, DownloadState::Cancelled);
  EXPECT_FALSE(fs::exists(folder_of("b")));
  installer.release("a");
  ASSERT_TRUE(reaches(a, DownloadState::Done));
  // The one record belongs to a, as its ok flag shows. A job cancelled before it began leaves
  // none.
  ASSERT_EQ(history().size(), 1u);
  EXPECT_EQ(history()[0].name, "Spiel 1.0");
  EXPECT_TRUE(history()[0].ok);
}

TEST_F(DownloadQueue, CancelLeavesAFolderAnotherProcessWorksIn) {
  manager->apply_download_settings(0, 1);
  installer.hold("a");
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Installing));
  fs::create_directories(folder_of("b"));
  // The outer result says that the call worked, the inner one that the lock was obtained. The
  // variable keeps the lock until the test ends, so it is held during the cancel.
  auto other = platform::FileLock::try_lock(job_lock_path(folder_of("b")));
  ASSERT_TRUE(other && *other);

  manager->cancel_job(b);
  EXPECT_EQ(b->status().state, DownloadState::Cancelled);
  // The cancel itself still succeeds; only the removal of the folder is left out while somebody
  // else holds its lock.
  EXPECT_TRUE(fs::exists(folder_of("b")));
}

// A server that sends the first half of the object and then nothing: pause
// and cancel must still take effect (the client is aborted within about a
// second) and the stall timer must not be what ends the job.
class SilentServerQueue : public DownloadQueue {
 protected:
  void SetUp() override {
    // The base has to run first because it makes the manager.
    DownloadQueue::SetUp();
    content = test::object_bytes(40'000);
    entry = test::entry_for("welt.pak", content);
    server = std::make_unique<ObjectServer>([this](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
      // The exchange tests and sets the flag in one step, so just the first request without a
      // range is cut off. A resumed or repeated request gets a proper answer.
      if (request.range.empty() && !served_half.exchange(true)) {
        reply.head(200, static_cast<long long>(content.size()));
        reply.send(content.substr(0, 20'000));
        reply.hold();
        return;
      }
      ObjectServer::serve(content, request, reply);
    });
  }
  // The members of this class are destroyed before the base destructor's body runs, so joining
  // there would be too late for the client and the server. The workers are therefore joined here,
  // before the server goes away.
  void TearDown() override {
    installer.release_all();
    tasks.stop_and_join();
    server.reset();
  }
  std::shared_ptr<DownloadJob> start_and_wait_for_half() {
    auto job = manager->enqueue_install(test::request_for("spiel", server->base_url(), {entry}));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns the job.
    EXPECT_TRUE(wait_until([&] { return job->done_bytes.load() == 20'000; }));
    return job;
  }

  // Waits for data as long as the program does, so only pause, cancel or
  // a stop can end the transfer.
  HttpClient patient;
  std::string content;
  FileEntry entry;
  std::atomic<bool> served_half{false};
  std::unique_ptr<ObjectServer> server;
};

TEST_F(SilentServerQueue, PauseMidObjectThenResumeAsksForExactlyTheRest) {
  make_manager({.http = &patient});
  auto job = start_and_wait_for_half();
  manager->pause_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Paused));
  // The pause may cut off nothing that was counted: the partial file has to hold the whole 20'000
  // bytes, since the resumed request starts at its end.
  EXPECT_EQ(fs::file_size(partial_path(folder_of("spiel"), entry)), 20'000u);
  // A pause is no ending, so it writes no record.
  EXPECT_TRUE(history().empty());
  EXPECT_FALSE(manager->any_job_active());

  manager->resume_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Done));
  const auto requests = server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].range, "bytes=20000-");
  // 20'000 bytes from the partial file plus 20'000 from the second request; the first half is not
  // counted twice.
  EXPECT_EQ(job->done_bytes.load(), 40'000u);
  EXPECT_EQ(installer.calls().size(), 1u);  // and it found the object whole
}

TEST_F(SilentServerQueue, CancelWhileDownloadingRecordsAFailureAndRemovesTheFolder) {
  make_manager({.http = &patient});
  auto job = start_and_wait_for_half();
  manager->cancel_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Cancelled));
  EXPECT_FALSE(fs::exists(folder_of("spiel")));
  const auto records = history();
  // Unlike a job cancelled while waiting, one that has begun to download leaves a record, with the
  // 20'000 bytes it had reached.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].ok);
  EXPECT_TRUE(records[0].cancelled);  // shown as "Abgebrochen", not "Fehler"
  EXPECT_EQ(records[0].bytes, 20'000u);
  EXPECT_FALSE(records[0].transferred);  // all of it fetched by this job
  EXPECT_EQ(state.lock()->total_downloaded, 0u);
}

TEST_F(SilentServerQueue, NoDataForTheStallTimeFailsTheJob) {
  // Uses the manager from SetUp, whose client gives up after 200 ms of silence.
  auto job = start_and_wait_for_half();
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "Server sendet keine Daten mehr (200 ms): io: no data received for 200 ms");
  // The failure keeps what has arrived, so a retry can continue from there.
  EXPECT_EQ(fs::file_size(partial_path(folder_of("spiel"), entry)), 20'000u);
  ASSERT_EQ(history().size(), 1u);
  EXPECT_FALSE(history()[0].ok);
  EXPECT_FALSE(history()[0].cancelled);  // a failure, not the user
}

TEST_F(SilentServerQueue, StoppingTheRunnerActsLikeAPause) {
  make_manager({.http = &patient});
  // With one slot the second job is still waiting when the runner stops, so both kinds of
  // unfinished job are covered.
  manager->apply_download_settings(0, 1);
  auto job = start_and_wait_for_half();
  auto waiting = manager->enqueue_install(folder_release("b", {}));
  tasks.stop_and_join();
  // No polling is needed: once the join returns, the running job and the waiting one both have to
  // be Paused.
  EXPECT_EQ(job->status().state, DownloadState::Paused);
  EXPECT_EQ(waiting->status().state, DownloadState::Paused);
  EXPECT_EQ(fs::file_size(partial_path(folder_of("spiel"), entry)), 20'000u);
  EXPECT_TRUE(history().empty());
}

TEST_F(DownloadQueue, RetryMakesANewJobAndLeavesTheFailedOne) {
  installer.fail_next("spiel", "Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)");
  auto failed = manager->enqueue_install(folder_release("spiel", {test::object_bytes(10)}));
  ASSERT_TRUE(reaches(failed, DownloadState::Failed));
  EXPECT_EQ(failed->status().message, "Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)");
  EXPECT_TRUE(fs::exists(folder_of("spiel")));  // kept for the retry

  auto retried = manager->retry_job(failed);
  ASSERT_TRUE(retried);
  // The retry is a job of its own with the next number, and the failed one stays in the list
  // unchanged.
  EXPECT_EQ(retried->number, 2u);
  EXPECT_EQ(retried->request()->fetch_list, failed->request()->fetch_list);
  ASSERT_TRUE(reaches(retried, DownloadState::Done));
  EXPECT_EQ(failed->status().state, DownloadState::Failed);
  EXPECT_EQ(manager->jobs().size(), 2u);
  EXPECT_FALSE(manager->retry_job(retried));  // only failed jobs
}

TEST_F(DownloadQueue, TotalGrowsOnlyForDoneWhileEveryEndingIsRecorded) {
  const std::string a = test::object_bytes(7000);
  installer.fail_next("spiel", "kaputt");
  auto failed = manager->enqueue_install(folder_release("spiel", {a}));
  ASSERT_TRUE(reaches(failed, DownloadState::Failed));
  EXPECT_EQ(state.lock()->total_downloaded, 0u);
  ASSERT_EQ(history().size(), 1u);
  // The failed install still records the 7000 bytes of its job, while the total stays at 0.
  EXPECT_EQ(history()[0].bytes, 7000u);
  EXPECT_FALSE(history()[0].ok);

  auto done = manager->retry_job(failed);
  ASSERT_TRUE(reaches(done, DownloadState::Done));
  // Two records of 7000 bytes each now exist, but the total has grown just once, by the job that
  // ended Done.
  EXPECT_EQ(state.lock()->total_downloaded, 7000u);
  EXPECT_EQ(history().size(), 2u);
}

TEST_F(DownloadQueue, HistoryKeepsTheNewest200Records) {
  {
    // The block ends the lock before the job is enqueued. The worker needs the same state to add
    // its record and would wait for it otherwise.
    auto s = state.lock();
    for (int i = 0; i < 200; ++i) s->history.push_back(DownloadRecord{"alt " + std::to_string(i), 1, 1.0, 5, true});
  }
  auto job = manager->enqueue_install(folder_release("spiel", {}));
  ASSERT_TRUE(reaches(job, DownloadState::Done));
  const auto records = history();
  ASSERT_EQ(records.size(), 200u);
  // The 200 old records run from "alt 0" to "alt 199". The new one makes 201, so "alt 0" drops out
  // at the front.
  EXPECT_EQ(records.front().name, "alt 1");
  EXPECT_EQ(records.back().name, "Spiel 1.0");
}

TEST_F(DownloadQueue, RemoveFinishedKeepsUnfinishedJobsInOrder) {
  // One slot and a wait after each of the first jobs bring about one job per state: a Done, b
  // Failed, d Installing, e Cancelled and f Paused.
  manager->apply_download_settings(0, 1);
  installer.fail_next("b", "kaputt");
  installer.hold("d");
  auto a = manager->enqueue_install(folder_release("a", {}));
  ASSERT_TRUE(reaches(a, DownloadState::Done));
  auto b = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(b, DownloadState::Failed));
  auto d = manager->enqueue_install(folder_release("d", {}));
  auto e = manager->enqueue_install(folder_release("e", {}));
  ASSERT_TRUE(reaches(d, DownloadState::Installing));
  auto f = manager->enqueue_install(folder_release("f", {}));
  manager->pause_job(f);
  manager->cancel_job(e);

  manager->remove_finished();
  // d is still installing and f can be resumed, so both count as unfinished. Done, Failed and
  // Cancelled jobs are removed.
  const auto left = manager->jobs();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], d);
  EXPECT_EQ(left[1], f);
}

TEST_F(DownloadQueue, ARunningEntryFailsAfterFetchingAndTheRetryInstallsWithoutFetchingAgain) {
  // Marks the entry as running. The temporary lock ends with the statement, so the worker can look
  // at the set.
  running.lock()->insert("spiel");
  const std::string a = test::object_bytes(9000);
  auto job = manager->enqueue_install(folder_release("spiel", {a}));
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "Spiel läuft gerade. Bitte beenden und erneut versuchen.");
  EXPECT_TRUE(installer.calls().empty());
  // The 9000 bytes were fetched before the job failed, so a running entry prevents the install but
  // not the download.
  EXPECT_EQ(manager->bytes_this_run.load(), 9000u);

  running.lock()->erase("spiel");
  auto retried = manager->retry_job(job);
  ASSERT_TRUE(reaches(retried, DownloadState::Done));
  EXPECT_EQ(manager->bytes_this_run.load(), 9000u);  // nothing fetched again
  // The stored object counts towards the job's progress even though this run transferred nothing.
  EXPECT_EQ(retried->done_bytes.load(), 9000u);
  EXPECT_EQ(installer.calls().size(), 1u);
}

TEST_F(DownloadQueue, AnotherProcessTransferringTheSameReleaseIsAClearError) {
  fs::create_directories(folder_of("spiel"));
  auto other = platform::FileLock::try_lock(job_lock_path(folder_of("spiel")));
  ASSERT_TRUE(other && *other);
  auto job = manager->enqueue_install(folder_release("spiel", {test::object_bytes(10)}));
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "Download von spiel läuft bereits in einem anderen Ludorin-Prozess");
  // The lock is refused before the transfer, so not one byte is fetched.
  EXPECT_EQ(manager->bytes_this_run.load(), 0u);
}

TEST_F(DownloadQueue, AWorkerThatCannotBeCreatedFailsItsJobAndTheQueueMovesOn) {
  int starts = 0;
  make_manager({.start_thread = [&](std::string name, TaskRunner::Job job) {
    // EAGAIN is the error std::thread reports when the system has no resources for another thread.
    if (starts++ == 0) throw std::system_error(EAGAIN, std::generic_category());
    tasks.start(std::move(name), std::move(job));
  }});
  manager->apply_download_settings(0, 1);
  auto first = manager->enqueue_install(folder_release("a", {}));
  // Checked straight after enqueue_install, so the failure has to be set before that call returns.
  // The caller still gets the job, with the system's text as its message.
  EXPECT_EQ(first->status(),
            (JobStatus{DownloadState::Failed, os_error_text(std::error_code(EAGAIN, std::generic_category()))}));
  // The only slot has to be free again for this job to run, which shows that the failed start did
  // not keep it.
  auto second = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(second, DownloadState::Done));
}

TEST_F(DownloadQueue, WorkerThreadsAreNamedByJobNumber) {
  std::vector<std::string> names;
  make_manager({.start_thread = [&](std::string name, TaskRunner::Job job) {
    // Noted before the next line moves the name away.
    names.push_back(name);
    tasks.start(std::move(name), std::move(job));
  }});
  auto a = manager->enqueue_install(folder_release("a", {}));
  auto b = manager->enqueue_install(folder_release("b", {}));
  ASSERT_TRUE(reaches(b, DownloadState::Done));
  EXPECT_EQ(names, (std::vector<std::string>{"download-1", "download-2"}));
}

TEST_F(DownloadQueue, WithoutAnInstallerHandedInTheReleaseIsInstalledForReal) {
  // Made by hand because make_manager would put in the fake installer and a state file.
  manager = std::make_unique<DownloadManager>(
      state, running, [] {}, tasks,
      DownloadManagerOptions{.clock = &rig.clock, .http = &rig.http, .downloads_dir = downloads});
  const std::string a = test::object_bytes(70'000), b = test::object_bytes(10, 2);
  InstallRequest request = folder_release("spiel", {a, b});
  request.install_dir = dir / "games";
  auto job = manager->enqueue_install(std::move(request));
  ASSERT_TRUE(reaches(job, DownloadState::Done)) << job->status().message;
  // Installed files carry the paths of their entries, not the digests under which the server and
  // the job folder store them.
  EXPECT_EQ(test::read_text(dir / "games" / "spiel" / "datei0.bin"), a);
  EXPECT_EQ(test::read_text(dir / "games" / "spiel" / "datei1.bin"), b);
  EXPECT_FALSE(fs::exists(folder_of("spiel")));
  EXPECT_FALSE(fs::exists(data.state_path()));  // no state file handed in
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// A job whose objects do not fit fails before its first byte, naming what
// it needs and what is free; objects already present count as fetched.
TEST_F(DownloadQueue, JobThatDoesNotFitOnTheDiskFailsBeforeItStarts) {
  std::vector<fs::path> asked;
  make_manager({.free_space = [&](const fs::path& folder) -> Result<std::uint64_t> {
    asked.push_back(folder);
    // 2048 bytes are less than the 7000 the two objects need, but enough for the smaller one
    // alone.
    return 2048;
  }});
  const std::string a = test::object_bytes(5000), b = test::object_bytes(2000, 2);
  InstallRequest request = folder_release("spiel", {a, b});
  // Passed as a copy, because the fetch list is needed again below.
  auto job = manager->enqueue_install(request);
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "Nicht genug Speicherplatz: " + format_size(std::uint64_t{7000}) + " benötigt, " +
                                       format_size(std::uint64_t{2048}) + " frei (" +
                                       platform::utf8_text(folder_of("spiel")) + ")");
  // The space is asked for once, and for the job's own folder, since that is where the objects are
  // written.
  EXPECT_EQ(asked, std::vector<fs::path>{folder_of("spiel")});
  EXPECT_EQ(job->done_bytes.load(), 0u);
  EXPECT_TRUE(installer.calls().empty());

  // With the larger object already stored, the rest fits.
  test::write_text(object_path(folder_of("spiel"), request.fetch_list[0]), a);
  auto again = manager->retry_job(job);
  ASSERT_TRUE(reaches(again, DownloadState::Done));
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// The first plan left out content an installed version held; after that
// version is gone (an uninstall, a rollback), a retry plans again and
// fetches everything instead of failing on the old list every time.
TEST_F(DownloadQueue, RetryPlansAgainAgainstWhatIsInstalledNow) {
  const std::string a = test::object_bytes(3000), b = test::object_bytes(2000, 2);
  InstallRequest request = folder_release("spiel", {a, b});
  const std::string os(platform::os_key(platform::kThisOs));
  // Puts the file list under this system's key, so that planning again finds the release's files
  // on whichever platform the test runs.
  request.release.platforms = {{os, request.release.platforms.begin()->second}};
  request.platform = os;
  // Nothing is installed in this folder, so a new plan finds no content it could leave out.
  request.install_dir = dir / "spiele";
  request.fetch_list.erase(request.fetch_list.begin());  // as if "a" were installed
  installer.fail_next("spiel", "Datei fehlt: datei0.bin");
  auto job = manager->enqueue_install(request);
  ASSERT_TRUE(reaches(job, DownloadState::Failed));

  auto again = manager->retry_job(job);
  ASSERT_TRUE(again);
  // The failed job listed only the second file. The retry has both, taken from the release and not
  // from the old list.
  EXPECT_EQ(again->request()->fetch_list, request.release.platforms.at(os).files);
  ASSERT_TRUE(reaches(again, DownloadState::Done));
}

}  // namespace
}  // namespace ludorin

// One job fetching several objects at once: everything that holds for one
// transfer (pause, cancel, resume with the exact range, the shared limit,
// a failure ending the job) holds for all of them together.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "download/download_manager.h"
#include "download/object_store.h"
#include "object_server.h"
#include "server/sha256.h"
#include "support/gate.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ObjectServer;
using test::wait_until;

// Holds every object reply until `needed` requests are open at once; a
// job that asks one at a time never gets its first answer.
class Rendezvous {
 public:
  explicit Rendezvous(int needed) : needed_(needed) {}
  void arrive_and_wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return arrived_ >= needed_ || released_; });
  }
  // At the end of the test, so no handler is left waiting.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const int needed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool released_ = false;
};

// Releases the handlers when the test ends, early or not, before the server
// that runs them is joined.
struct ReleaseAtEnd {
  Rendezvous& rendezvous;
  ~ReleaseAtEnd() { rendezvous.release(); }
};

class ParallelTransfers : public ::testing::Test {
 protected:
  ~ParallelTransfers() override {
    rendezvous.release();
    go.open();
    tasks.stop_and_join();
  }

  void make_manager(DownloadManagerOptions extra = {}) {
    if (extra.clock == nullptr) extra.clock = &rig.clock;
    if (extra.http == nullptr) extra.http = &patient;
    extra.downloads_dir = downloads;
    // Stands in for the install: every object must be in place, whole.
    extra.installer = [](const InstallRequest& request, const fs::path& folder, const FetchObject&) -> Status {
      for (const FileEntry& entry : request.fetch_list) {
        auto digest = sha256_file(object_path(folder, entry));
        if (!digest || digest->sha256 != entry.sha256) return fail("Objekt fehlt: " + entry.path);
      }
      return {};
    };
    manager = std::make_unique<DownloadManager>(state, running, [] {}, tasks, std::move(extra));
  }
  void SetUp() override { make_manager(); }

  // Objects of different sizes, so that every partial file and range is
  // told apart.
  void make_objects(int n) {
    for (int i = 0; i < n; ++i) {
      contents.push_back(test::object_bytes(30'000 + 1000 * static_cast<std::size_t>(i), i + 1));
      entries.push_back(test::entry_for("datei" + std::to_string(i) + ".bin", contents.back()));
    }
  }
  int index_of(const std::string& target) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (target.ends_with(entries[i].sha256)) return static_cast<int>(i);
    return -1;
  }
  // The first request of object i sends these many bytes and goes silent.
  static std::size_t held_part(int i) { return 5000 + 2000 * static_cast<std::size_t>(i); }
  std::uint64_t held_parts(int n) const {
    std::uint64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += held_part(i);
    return sum;
  }
  void send_part_and_hold(int i, ObjectServer::Reply& reply) {
    reply.head(200, static_cast<long long>(contents[i].size()));
    reply.send(std::string_view(contents[i]).substr(0, held_part(i)));
    reply.hold();
  }
  static bool reaches(const std::shared_ptr<DownloadJob>& job, DownloadState s) {
    return wait_until([&] { return job->status().state == s; });
  }
  fs::path folder() const { return job_folder(downloads, "spiel"); }

  test::TempDir dir;
  const fs::path downloads = dir / "downloads";
  test::TransferRig rig;
  HttpClient patient;  // only pause, cancel or a halt ends a silent transfer
  SharedState state;
  RunningIds running;
  std::vector<std::string> contents;
  std::vector<FileEntry> entries;
  Rendezvous rendezvous{4};
  test::Gate go;
  TaskRunner tasks;
  std::unique_ptr<DownloadManager> manager;
};

TEST_F(ParallelTransfers, AsManyTransfersRunAtOnceAsTheSettingAllows) {
  make_objects(6);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    rendezvous.arrive_and_wait();
    ObjectServer::serve(contents[index_of(request.target)], request, reply);
  });
  ReleaseAtEnd release{rendezvous};
  manager->apply_download_settings(0, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), entries));
  ASSERT_TRUE(reaches(job, DownloadState::Done)) << job->status().message;
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(job->done_bytes.load(), job->total_bytes.load());
}

TEST_F(ParallelTransfers, OneFailingTransferStopsTheOthersAndKeepsTheirPartialFiles) {
  make_objects(4);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    const int i = index_of(request.target);
    if (i != 2) return send_part_and_hold(i, reply);
    // Wrong bytes of the right length, once the others are under way.
    go.wait();
    reply.head(200, static_cast<long long>(contents[2].size()));
    reply.send(std::string(contents[2].size(), 'x'));
  });
  test::OpenAtEnd open_go{go};
  manager->apply_download_settings(0, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), entries));
  const std::uint64_t others = held_part(0) + held_part(1) + held_part(3);
  ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == others; }));
  go.open();

  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "datei2.bin: Prüfsumme falsch, Datei wird beim nächsten Versuch neu geladen");
  EXPECT_EQ(job->control.load(), JobControl::Run);  // stopped, not paused
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(fs::exists(partial_path(folder(), entries[i])));
    EXPECT_EQ(fs::file_size(partial_path(folder(), entries[i])), held_part(i));
  }
  EXPECT_FALSE(fs::exists(partial_path(folder(), entries[2])));
  const auto history = state.lock()->history;
  ASSERT_EQ(history.size(), 1u);
  EXPECT_FALSE(history[0].ok);
  EXPECT_FALSE(history[0].cancelled);
}

// Each transfer has its own stall timer: one silent server reply fails the
// job after the stall time while the objects beside it are finished and kept
// under their names.
TEST_F(ParallelTransfers, OneSilentTransferStallsAloneAndTheFinishedObjectsAreKept) {
  make_objects(4);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    const int i = index_of(request.target);
    if (i != 1) return ObjectServer::serve(contents[i], request, reply);
    go.wait();  // until the others have arrived
    send_part_and_hold(1, reply);
  });
  test::OpenAtEnd open_go{go};
  make_manager({.http = &rig.http});  // stalls after 200 ms
  manager->apply_download_settings(0, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), entries));
  const std::uint64_t others = contents[0].size() + contents[2].size() + contents[3].size();
  ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == others; }));
  go.open();

  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, "Server sendet keine Daten mehr (200 ms): io: no data received for 200 ms");
  EXPECT_EQ(fs::file_size(partial_path(folder(), entries[1])), held_part(1));
  for (int i : {0, 2, 3}) EXPECT_EQ(test::read_text(object_path(folder(), entries[i])), contents[i]) << i;
}

// Pausing in the middle of several objects keeps each partial file; the
// next run asks every server for exactly the rest of its object.
TEST_F(ParallelTransfers, PauseKeepsEveryPartialFileAndResumeAsksForEachExactRest) {
  make_objects(4);
  std::atomic<bool> served_parts{false};
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    const int i = index_of(request.target);
    if (!served_parts.load()) return send_part_and_hold(i, reply);
    ObjectServer::serve(contents[i], request, reply);
  });
  manager->apply_download_settings(0, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), entries));
  ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == held_parts(4); }));
  served_parts = true;

  manager->pause_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Paused));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fs::file_size(partial_path(folder(), entries[i])), held_part(i)) << i;
  EXPECT_TRUE(state.lock()->history.empty());

  manager->resume_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Done)) << job->status().message;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 8u);
  for (std::size_t r = 4; r < requests.size(); ++r) {
    const int i = index_of(requests[r].target);
    EXPECT_EQ(requests[r].range, "bytes=" + std::to_string(held_part(i)) + "-") << i;
  }
  EXPECT_EQ(job->done_bytes.load(), job->total_bytes.load());
}

TEST_F(ParallelTransfers, CancelStopsEveryTransferAndRemovesTheFolder) {
  make_objects(4);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    send_part_and_hold(index_of(request.target), reply);
  });
  manager->apply_download_settings(0, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server.base_url(), entries));
  ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == held_parts(4); }));

  manager->cancel_job(job);
  ASSERT_TRUE(reaches(job, DownloadState::Cancelled));
  EXPECT_FALSE(fs::exists(folder()));
  const auto history = state.lock()->history;
  ASSERT_EQ(history.size(), 1u);
  EXPECT_TRUE(history[0].cancelled);
  EXPECT_EQ(history[0].bytes, held_parts(4));
}

// A folder server (a network share) is copied from by several lanes too,
// each partial file continued from its own length.
TEST_F(ParallelTransfers, AFolderServerContinuesEveryPartialFileWithSeveralLanes) {
  make_objects(7);
  const fs::path server_dir = dir / "server";
  for (const std::string& content : contents) test::publish(server_dir, "spiel", content);
  for (int i : {1, 4, 5}) test::write_text(partial_path(folder(), entries[i]), contents[i].substr(0, held_part(i)));
  manager->apply_download_settings(0, 1, 3);
  auto job = manager->enqueue_install(test::request_for("spiel", server_dir.string(), entries));
  ASSERT_TRUE(reaches(job, DownloadState::Done)) << job->status().message;
  EXPECT_EQ(manager->bytes_this_run.load(), job->total_bytes.load() - held_part(1) - held_part(4) - held_part(5));
}

// The limiter's waits move a hand-driven clock in steps that each give
// exactly one read's worth of tokens.
class LimitedParallelTransfers : public ParallelTransfers {
 protected:
  ~LimitedParallelTransfers() override {
    {
      std::lock_guard lock(mutex);
      released = true;
      stepped.notify_all();
    }
    // The sleeping lanes use what this class holds.
    tasks.stop_and_join();
  }
  void SetUp() override {
    make_manager({.sleep = [this](std::chrono::nanoseconds) {
      std::unique_lock lock(mutex);
      ++asleep;
      const int seen = steps;
      stepped.wait(lock, [&] { return steps != seen || released; });
      --asleep;
    }});
  }
  void step(std::chrono::nanoseconds d) {
    std::lock_guard lock(mutex);
    rig.clock.advance(d);
    ++steps;
    stepped.notify_all();
  }
  int sleeping() {
    std::lock_guard lock(mutex);
    return asleep;
  }

  std::mutex mutex;
  std::condition_variable stepped;
  int asleep = 0;
  int steps = 0;
  bool released = false;
};

// Four lanes wait for the one bucket at once; each step lets exactly one
// read through, so together they stay at the limit.
TEST_F(LimitedParallelTransfers, TheLimitHoldsForAllLanesTogether) {
  constexpr std::uint64_t kLimit = 65536;  // reads of 8192 bytes
  constexpr std::size_t kRead = 8192;
  const fs::path server_dir = dir / "server";
  for (int i = 0; i < 4; ++i) {
    contents.push_back(test::object_bytes(kRead, i + 1));
    entries.push_back(test::entry_for("datei" + std::to_string(i) + ".bin", contents.back()));
    test::publish(server_dir, "spiel", contents.back());
  }
  manager->apply_download_settings(kLimit, 1, 4);
  auto job = manager->enqueue_install(test::request_for("spiel", server_dir.string(), entries));
  ASSERT_TRUE(wait_until([&] { return sleeping() == 4; }));

  for (std::uint64_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    step(std::chrono::milliseconds(125));
    // Settled: one more read through, every lane still waiting asleep.
    ASSERT_TRUE(wait_until([&] {
      const std::uint64_t bytes = manager->bytes_this_run.load();
      return bytes >= k * kRead && sleeping() == static_cast<int>(4 - bytes / kRead);
    }));
    EXPECT_EQ(manager->bytes_this_run.load(), k * kRead);
  }
  ASSERT_TRUE(reaches(job, DownloadState::Done)) << job->status().message;
}

}  // namespace
}  // namespace ludorin

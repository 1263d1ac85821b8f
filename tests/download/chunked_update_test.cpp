// An update of a chunked file through the queue: the job fetches the
// missing chunks as objects, verified like any other, and installs.
#include <gtest/gtest.h>

#include "download/download_manager.h"
#include "install/plan_install.h"
#include "platform/system.h"
#include "support/chunked_content.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::wait_until;

// Runs a chunked install and then an update through a real download queue, with a folder standing
// in for the server. A test publishes a release's objects with release(), turns it into a request
// with plan(), enqueues that and polls the job's state with reaches(). Planning reads the games
// folder, so an update must be planned only after the earlier install is done.
class ChunkedUpdateQueue : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, manager before tasks, so the jobs have to be joined
  // here while everything they use still exists.
  ~ChunkedUpdateQueue() override { tasks.stop_and_join(); }

  // Release `version` of "karte" with one chunked file, every object
  // (whole file and chunks) on the folder server.
  Release release(const std::string& version, const std::string& bytes) {
    for (const std::string& piece : test::cut_pieces(bytes, test::small_chunks()))
      test::publish(server_dir, "karte", piece);
    test::publish(server_dir, "karte", bytes);
    Release r;
    r.id = "karte";
    r.name = "Karte";
    r.version = version;
    r.chunking = test::small_chunks();
    r.platforms[std::string(platform::os_key(platform::kThisOs))] =
        PlatformBuild{"welt.pak", {}, {test::chunked_entry("welt.pak", bytes, test::small_chunks())}};
    return r;
  }
  InstallRequest plan(const Release& r) {
    auto p = plan_install(games, server_dir.string(), r, false);
    EXPECT_TRUE(p) << p.error().text();
    return *p;
  }
  static bool reaches(const std::shared_ptr<DownloadJob>& job, DownloadState s) {
    return wait_until([&] { return job->status().state == s; });
  }

  // Declaration order matters: the folders below are built from dir, and manager comes last
  // because it is constructed from the members above it.
  test::TempDir dir;
  const fs::path server_dir = dir / "server";
  const fs::path games = dir / "spiele";
  test::TransferRig rig;
  SharedState state;
  RunningIds running;
  TaskRunner tasks;
  DownloadManager manager{state, running, [] {}, tasks,
                          DownloadManagerOptions{.clock = &rig.clock, .http = &rig.http,
                                                 .downloads_dir = dir / "downloads"}};
};

TEST_F(ChunkedUpdateQueue, ADamagedChunkFailsTheJobAndTheRetryFetchesItAgain) {
  const std::string v1 = test::random_bytes(64 * 1024, 1);
  std::string v2 = v1;
  // Swaps 1000 bytes for 1000 others, so the size stays 65536 and the content outside that range
  // is unchanged.
  v2.replace(40'000, 1000, test::random_bytes(1000, 2));
  auto first = manager.enqueue_install(plan(release("1", v1)));
  ASSERT_TRUE(reaches(first, DownloadState::Done)) << first->status().message;

  const InstallRequest update = plan(release("2", v2));
  ASSERT_FALSE(update.fetch_list.empty());
  // Less than 32768 bytes to fetch shows that the plan reuses chunks of the installed version.
  ASSERT_LT(update.fetch_bytes(), v2.size() / 2);
  const FileEntry& damaged = update.fetch_list.front();
  const fs::path object = server_dir / "karte" / "objects" / damaged.sha256;
  const std::string good = test::read_text(object);
  // The length stays the same, so only the checksum can reveal the damage.
  test::write_text(object, std::string(good.size(), 'x'));

  auto job = manager.enqueue_install(update);
  EXPECT_EQ(job->total_bytes, update.fetch_bytes());
  ASSERT_TRUE(reaches(job, DownloadState::Failed));
  EXPECT_EQ(job->status().message, damaged.path + ": Prüfsumme falsch, Datei wird beim nächsten Versuch neu geladen");
  // rfind from position 0 is a prefix test.
  EXPECT_EQ(damaged.path.rfind("welt.pak (Teil ", 0), 0u);
  // The failed update has left the installed version untouched.
  EXPECT_EQ(test::read_text(games / "karte" / "welt.pak"), v1);

  test::write_text(object, good);
  auto again = manager.retry_job(job);
  ASSERT_TRUE(reaches(again, DownloadState::Done)) << again->status().message;
  EXPECT_EQ(test::read_text(games / "karte" / "welt.pak"), v2);
  EXPECT_EQ(again->total_bytes, update.fetch_bytes());
}

}  // namespace
}  // namespace ludorin

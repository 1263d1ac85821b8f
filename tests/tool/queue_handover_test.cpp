// ludorin-tool install and the window share the queue file: a job one of
// them started and that was interrupted continues in the other.
#include <gtest/gtest.h>

#include <atomic>

#include "core/config.h"
#include "download/download_manager.h"
#include "download/signed_release_server.h"
#include "install/installed_index.h"
#include "server/verified_release.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::wait_until;

// Starts an install through a DownloadManager, stops it halfway through the second file and lets
// the tool finish it from the same data directory. The queue file and the partial download are all
// that passes between the two. The request counts and the last Range header show that no byte
// already received is fetched again.
TEST(QueueHandover, TheToolContinuesAJobTheWindowStartedWithoutFetchingAgain) {
  test::TempDir dir;
  const DataDir data(dir / "data");
  const fs::path games = dir / "spiele";
  test::SignedReleaseServer server;
  Config config = default_config(data.root());
  config.install_dir = games;
  config.trusted_keys = {server.public_key()};
  ASSERT_TRUE(save_config(data, config));
  const std::string a(5000, 'a'), b(40'000, 'b');
  server.publish("demo", "1.0", {{"bin/a", a}, {"daten/b", b}});
  std::atomic<bool> cut{false};
  server.on_object([&](const std::string& content, const test::ObjectServer::Request&,
                       test::ObjectServer::Reply& reply) {
    // The content is compared first, so requests for a do not use up the cut. exchange returns the
    // old value: false for the first request for b, which is cut, and true for later ones, which
    // are served normally.
    if (content != b || cut.exchange(true)) return false;
    // Announces all 40,000 bytes although only 20,000 follow, so the client keeps waiting and the
    // job stays unfinished.
    reply.head(200, static_cast<long long>(b.size()));
    reply.send(b.substr(0, 20'000));
    reply.hold();
    return true;
  });
  {
    // The window's queue, closed halfway through b.
    TaskRunner tasks;
    SharedState state;
    RunningIds running;
    HttpClient http;
    DownloadManagerOptions options;
    options.http = &http;
    options.queue_file = data;
    options.downloads_dir = data.downloads_path();
    // Declared last and so destroyed first, before the state, tasks and client it was given.
    DownloadManager manager(state, running, [] {}, tasks, options);
    auto release = fetch_verified_release(parse_server_address(server.url()), "demo", config.trusted_keys);
    ASSERT_TRUE(release);
    auto job = manager.enqueue_install(*plan_install(games, server.url(), *release, false));
    // 5,000 bytes of a plus 20,000 of b: stopping earlier would make the range checked below
    // uncertain.
    ASSERT_TRUE(wait_until([&] { return job->done_bytes.load() == 25'000; }));
    tasks.stop_and_join();
  }
  ASSERT_EQ(read_queue(data).value.size(), 1u);

  // Neither key nor install folder is passed; both come from the settings saved above.
  auto outcome = test::run_tool_command({"install", "--server", server.url(), "--id", "demo"}, {data.root()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string object_a = "/demo/objects/" + sha256_hex(a), object_b = "/demo/objects/" + sha256_hex(b);
  EXPECT_EQ(server.count(object_a), 1);
  ASSERT_EQ(server.count(object_b), 2);
  EXPECT_EQ(server.http().requests().back().range, "bytes=20000-");
  EXPECT_EQ(test::read_text(games / "demo" / "daten" / "b"), b);
  EXPECT_TRUE(read_queue(data).value.empty());
}

}  // namespace
}  // namespace ludorin

// Servers that send a byte now and then: never silent long enough for the
// stall rule, but held to a least rate, and small files to a time limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "download/fetch_object.h"
#include "download/object_batch.h"
#include "download/object_store.h"
#include "object_server.h"
#include "support/raw_tcp_server.h"
#include "support/temp_dir.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ObjectServer;

// The least rate over a short window; the stall rule far away, so only the
// rate can end these requests.
HttpClientOptions short_limits() {
  return {.stall_timeout = 60s, .least_bytes_per_second = 1024, .slow_window = 300ms, .whole_file_limit = 300ms};
}

// Sends `text` a byte at a time, a little apart: a server that keeps the
// connection alive without ever delivering.
void trickle(ObjectServer::Reply& reply, std::string_view text) {
  for (char c : text) {
    if (!reply.send(std::string_view(&c, 1))) return;
    std::this_thread::sleep_for(20ms);
  }
}

TEST(SlowServer, ObjectTricklingBelowTheLeastRateFails) {
  test::TempDir dir;
  const fs::path folder = dir / "downloads" / "spiel";
  fs::create_directories(folder);
  test::TransferRig rig(short_limits());
  const std::string content = test::object_bytes(100'000);
  const FileEntry entry = test::entry_for("a.bin", content);
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    reply.head(200, static_cast<long long>(content.size()));
    trickle(reply, content);
  });
  DownloadJob job(test::request_for("spiel", server.base_url(), {entry}), 1);
  ObjectBatch verified(folder);

  auto fetched = fetch_object(rig.context, job, entry, folder, verified);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().text(),
            "Server sendet zu langsam (unter 1 KiB/s seit 300 ms): io: less than 1 KiB/s for 300 ms");
  // What came is kept for the next attempt.
  EXPECT_TRUE(fs::exists(partial_path(folder, entry)));
}

TEST(SlowServer, HeadTricklingBelowTheLeastRateFails) {
  HttpClient http(short_limits());
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    trickle(reply, "HTTP/1.1 200 OK\r\nX-Lang: " + std::string(10'000, 'a') + "\r\n\r\n");
  });
  const std::string url = server.base_url() + "/latest.json";
  auto got = http.get(url, {}, [](std::string_view) { return true; });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), url + ": io: less than 1 KiB/s for 300 ms");
  EXPECT_TRUE(is_slow_error(got.error()));
}

// A small file arriving at a good rate that never ends: the whole-file
// limit ends it.
TEST(SlowServer, WholeFileFetchEndsAtItsTimeLimit) {
  HttpClient http({.stall_timeout = 60s, .least_bytes_per_second = 1, .slow_window = 60s, .whole_file_limit = 300ms});
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    reply.head(200, 1'000'000);
    trickle(reply, std::string(1'000'000, '{'));
  });
  auto got = http_get_whole(http, server.base_url() + "/catalog.json");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), "io: no complete answer within 300 ms");
  EXPECT_TRUE(is_time_limit_error(got.error()));
}

// Waiting for the speed limit is not the server's slowness.
TEST(SlowServer, TimeInTheCallersHandlersDoesNotCount) {
  HttpClient http(short_limits());
  const std::string body(4000, 'b');
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    ObjectServer::serve(body, request, reply);
  });
  std::string got_body;
  auto got = http.get(server.base_url() + "/x", {}, [&](std::string_view piece) {
    std::this_thread::sleep_for(400ms);  // longer than the window, spent here
    got_body.append(piece);
    return true;
  });
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(got_body, body);
}

// Closing the window asks every fetch to stop: a server that accepts and
// never answers must not keep it.
TEST(SlowServer, AbortEndsAWholeFileFetchAndIsNoSuccess) {
  HttpClient http;
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) { reply.hold(); });
  std::atomic<bool> closing{true};
  const std::string url = server.base_url() + "/catalog.json";
  auto got = http_get_whole(http, url, kMaxWholeFileBytes, [&] { return closing.load(); });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), url + ": io: cancelled");
}

// A head line longer than the client holds is named as such, not as a
// lack of memory.
TEST(SlowServer, OversizedHeadLineIsReportedAsSuch) {
  HttpClient http;
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    reply.send("HTTP/1.1 200 OK\r\nX-Lang: " + std::string(300'000, 'a') + "\r\nContent-Length: 0\r\n\r\n");
  });
  const std::string url = server.base_url() + "/latest.json";
  auto got = http.get(url, {}, [](std::string_view) { return true; });
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().text().starts_with(url + ": protocol: header too large (")) << got.error().text();
}

// A redirect to an https port where no TLS is spoken: the error names the
// address the redirect led to, where the request failed.
TEST(SlowServer, FailureAfterARedirectNamesWhereItFailed) {
  HttpClient http({.connect_timeout = 500ms});
  test::RawTcpServer plain("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
  const std::string target = "https://127.0.0.1:" + std::to_string(plain.port()) + "/x";
  test::RawTcpServer redirect("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
  const std::string url = "http://127.0.0.1:" + std::to_string(redirect.port()) + "/x";
  auto got = http.get(url, {}, [](std::string_view) { return true; });
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().text().starts_with(url + ": redirect to " + target + ": ")) << got.error().text();
}

}  // namespace
}  // namespace ludorin

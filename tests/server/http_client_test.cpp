/*
 * Drives the HTTP client against small servers on the loopback address and checks bodies, error
 * texts and the reuse of connections. The fixture's tests share a set of fixed routes, while the
 * others start servers that count connections, hold back replies or send raw bytes. Errors are
 * compared as chains: failures up to the reply's head name the requested URL first, whereas a
 * failure while reading the body stands without it. The pool tests count accepted and closed
 * connections on the server's side and use a fake clock, so that idle time passes only when a test
 * says so.
 */
#include "server/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "server/http_pool.h"
#include "server/proxy_cases.h"
#include "support/fake_clock.h"
#include "support/keep_alive_server.h"
#include "support/local_http_server.h"
#include "support/raw_tcp_server.h"
#include "support/socket.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using ::testing::StartsWith;

// GoogleTest builds a new fixture for each test, so the client starts with no kept connections and
// counts from one test do not leak into the next.
class HttpClientTest : public ::testing::Test {
 protected:
  // Routes and limits are set before start(), because the server's threads read them without a
  // lock once it runs.
  void SetUp() override {
    auto& s = http_.server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hallo", "text/plain"); });
    s.Get("/empty-404", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // The error carries a body so that the test can show that it does not end up in the error
    // text.
    s.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
      res.status = 418;
      res.set_content("body of an error", "text/plain");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.status = 304;  // below 400 and not followed without a location
    });
    // /hop/{n} redirects n more times, then answers with the number of hops.
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // /hop/2 leads to /hop/1 and that to /hop/0, which answers with the body: n is the number of
      // redirects the client has to follow.
      const int n = std::stoi(req.matches[1]);
      if (n == 0) return res.set_content("angekommen", "text/plain");
      res.set_redirect("/hop/" + std::to_string(n - 1));
    });
    s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1/catalog.json");
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    // Sends the Range header back in a header of its own, so a test sees what the client really
    // sent.
    s.Get("/echo-range", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Seen-Range", req.get_header_value("Range"));
      res.set_content("0123456789", "text/plain");
    });
    // The client's port identifies its connection: two replies with the same port came over the
    // same one.
    s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    // 100 MiB, produced in pieces so the test never holds it whole.
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // Chunked, so the head gives no length and the client has to find its limit while reading.
      // The provider is called again with the growing offset until it reports the end.
      res.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
        constexpr std::size_t kTotal = std::size_t{100} * 1024 * 1024;
        if (offset >= kTotal) {
          sink.done();
          return true;
        }
        // One block of 1 MiB serves all calls. Its size divides the total evenly, so each of the
        // 100 writes sends a whole block.
        static const std::string block(1 << 20, 'x');
        return sink.write(block.data(), std::min(block.size(), kTotal - offset));
      });
    });
    // httplib closes a connection after this many requests. A low count would close it in the
    // middle of the test that expects one connection for ten requests.
    s.set_keep_alive_max_count(1000);
    http_.start();
  }

  std::string url(const std::string& path) const { return http_.base_url() + path; }
  Result<std::string> fetch(const std::string& url) { return http_get_whole(client_, url); }

  test::LocalHttpServer http_;
  // A client of the test's own, declared after the server so it goes first:
  // its kept-alive connections close with it and the server's stop() does
  // not wait them out.
  HttpClient client_;
};

TEST_F(HttpClientTest, ReadsABody) {
  auto body = fetch(url("/ok"));
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, "hallo");
}

// "/nothing-here" has no route, so its 404 comes from the server library itself. The text is the
// requested URL and the status, with nothing from the reply's body.
TEST_F(HttpClientTest, StatusesOf400AndAboveAreErrorsWithTheUrl) {
  for (const char* path : {"/empty-404", "/teapot", "/nothing-here"}) {
    SCOPED_TRACE(path);
    auto body = fetch(url(path));
    ASSERT_FALSE(body);
    const std::string expected_status = std::string(path) == "/teapot" ? "418" : "404";
    EXPECT_EQ(body.error().text(), url(path) + ": http status: " + expected_status);
  }
  // Any final status below 400 is a success.
  auto not_modified = fetch(url("/moved"));
  ASSERT_TRUE(not_modified) << not_modified.error().text();
  EXPECT_EQ(*not_modified, "");
}

// /hop/10 costs ten redirects and eleven requests in all. One redirect more fails, and the error
// names the URL first asked for, not the hop where it ended.
TEST_F(HttpClientTest, FollowsTenRedirectsButNotEleven) {
  auto ten = fetch(url("/hop/10"));
  ASSERT_TRUE(ten) << ten.error().text();
  EXPECT_EQ(*ten, "angekommen");

  auto eleven = fetch(url("/hop/11"));
  ASSERT_FALSE(eleven);
  EXPECT_EQ(eleven.error().text(), url("/hop/11") + ": too many redirects");
}

// The error names the URL that was asked for, and the refused target does not appear in it.
TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
  for (const char* path : {"/to-ftp", "/to-file"}) {
    SCOPED_TRACE(path);
    auto body = fetch(url(path));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text(), url(path) + ": redirect failed");
  }
}

// 64 MiB are 67108864 bytes, less than the 100 MiB on offer. The cut counts as success, so a
// caller cannot tell it from a complete body except by the size.
TEST_F(HttpClientTest, WholeFileFetchStopsAt64MiBWithoutError) {
  auto body = fetch(url("/huge"));
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(body->size(), std::size_t{67108864});
  EXPECT_EQ(body->find_first_not_of('x'), std::string::npos);
}

// Ten bytes from offset 4 leave "456789", bytes 4 to 9. The head handler gets the status before
// the first piece of the body, and the returned response holds the same status again. Header names
// are looked up without regard to case: the server sends "X-Seen-Range".
TEST_F(HttpClientTest, SendsExtraHeadersAndReportsTheHead) {
  std::string received;
  long status_in_head = 0;
  auto response = client_.get(
      url("/echo-range"), {{"Range", "bytes=4-"}},
      [&](std::string_view piece) {
        received.append(piece);
        return true;
      },
      [&](const HttpResponse& head) {
        status_in_head = head.status;
        EXPECT_TRUE(received.empty()) << "head comes before the body";
        return true;
      });
  ASSERT_TRUE(response) << response.error().text();
  // The test server honours the range itself.
  EXPECT_EQ(status_in_head, 206);
  EXPECT_EQ(response->status, 206);
  EXPECT_EQ(response->header("x-seen-range"), "bytes=4-");
  EXPECT_EQ(response->header("Content-Range"), "bytes 4-9/10");
  EXPECT_FALSE(response->stopped);
  EXPECT_EQ(received, "456789");
}

TEST_F(HttpClientTest, HeadHandlerCanDeclineTheBody) {
  bool body_called = false;
  // Returning false from the head handler ends the request before the body. That is a decision of
  // the caller and no failure: the result is a success with `stopped` set. The body handler's
  // single `=` is an assignment that also returns true.
  auto response = client_.get(
      url("/ok"), {}, [&](std::string_view) { return body_called = true; },
      [](const HttpResponse&) { return false; });
  ASSERT_TRUE(response) << response.error().text();
  EXPECT_TRUE(response->stopped);
  EXPECT_FALSE(body_called);
}

TEST_F(HttpClientTest, KeepsConnectionsAliveAcrossRequestsAndThreads) {
  auto port_of_request = [&] {
    auto port = fetch(url("/port"));
    EXPECT_TRUE(port) << port.error().text();
    // A failed fetch adds an empty string to the set, which would count as one more connection.
    return port.value_or("");
  };
  // One after the other: every request reuses the first connection.
  std::set<std::string> sequential;
  for (int i = 0; i < 10; ++i) sequential.insert(port_of_request());
  EXPECT_EQ(sequential.size(), 1u);

  // Two threads share the pool: never more connections than requests in
  // flight at once.
  std::mutex m;
  std::set<std::string> parallel;
  auto worker = [&] {
    for (int i = 0; i < 10; ++i) {
      auto p = port_of_request();
      // The lock covers just the set. The fetch stays outside, or the two threads would take turns
      // and not test the pool in parallel.
      std::lock_guard lock(m);
      parallel.insert(p);
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  // An upper bound and not an exact count: if the threads happen not to overlap, one connection
  // can serve both.
  EXPECT_LE(parallel.size(), 2u);
}

// The vector has its full size before the threads start and each thread writes its own slot, so no
// lock is needed.
TEST(HttpClient, SharedClientIsCreatedOnceAcrossThreads) {
  std::vector<HttpClient*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = &shared_http_client(); });
  for (auto& t : threads) t.join();
  for (auto* c : seen) EXPECT_EQ(c, seen.front());
}

TEST(HttpClient, ConnectionFailures) {
  // Nothing listens on this port, so the connection is refused at once and no time limit comes
  // into play.
  const std::string refused = "http://127.0.0.1:" + std::to_string(test::unused_loopback_port()) + "/catalog.json";
  HttpClient client;
  auto body = http_get_whole(client, refused);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), refused + ": connection failed");

}

// The check comes before any connection, which the server's count of 0 at the end shows for the
// addresses that do point at it. The chain has two links, the URL as it was given and the reason.
TEST(HttpClient, MalformedUrlsAreBadUrisAndNothingIsSent) {
  test::KeepAliveServer server;
  const std::string here = "127.0.0.1:" + std::to_string(server.port());
  const std::pair<std::string, std::string> cases[] = {
      {"http://exa mple/x", "Bad hostname"},
      {"http://[::1/x", "Bad IPv6 address"},
      {"ftp://" + here + "/x", "unsupported scheme ftp"},
      {"catalog.json", "Bad scheme"},
      {"http://" + here + "/a b", "Bad path"},
      {"http://127.0.0.1:99999/x", "Port number was not a decimal number between 0 and 65535"},
      {"https://", "No host part in the URL"},
      // curl would repair these into requests to the server.
      {"http:/" + here + "/catalog.json", "Unsupported number of slashes following scheme"},
      {"http:///" + here + "/catalog.json", "Unsupported number of slashes following scheme"},
      {"http:" + here + "/catalog.json", "Unsupported number of slashes following scheme"},
  };
  for (const auto& [u, detail] : cases) {
    SCOPED_TRACE(u);
    HttpClient client;
    auto body = http_get_whole(client, u);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().chain(), (std::vector<std::string>{u, "bad uri: " + detail}));
  }
  EXPECT_EQ(server.accepted(), 0u);
}

// By default curl resolves dot segments and would turn the first target into
// "/spiele/b/latest.json". The server has to see the three targets unchanged and in the order they
// were asked for.
TEST(HttpClient, TheTargetIsSentAsWritten) {
  test::KeepAliveServer server;
  const std::string targets[] = {"/spiele/./a/../b/latest.json", "/../catalog.json", "/a//b/%2e%2e/c"};
  HttpClient client;
  for (const auto& target : targets) {
    auto body = http_get_whole(client, server.base_url() + target);
    ASSERT_TRUE(body) << body.error().text();
  }
  EXPECT_EQ(server.targets(), std::vector<std::string>(std::begin(targets), std::end(targets)));
}

// A server that never answers holds a fetch only as long as the client's
// time limit; short limits stand in for the 30 and 60 seconds.
TEST(HttpClient, SilentServersFailWithinTheTimeLimits) {
  test::KeepAliveServer silent([](const std::string&) { return std::nullopt; });
  // The head promises 100 bytes and 12 follow, then the connection stays open without data. The
  // stall therefore falls into the body, while the other server stalls before the head.
  test::KeepAliveServer cut_short([](const std::string&) -> std::optional<std::string> {
    return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nnur ein Teil";
  });
  HttpClient client(HttpClientOptions{.stall_timeout = std::chrono::milliseconds(200)});

  const std::string no_answer = silent.base_url() + "/catalog.json";
  auto head = http_get_whole(client, no_answer);
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().text(), no_answer + ": io: no data received for 200 ms");

  // Stalling in the body is a read error: no URL.
  auto body = http_get_whole(client, cut_short.base_url() + "/catalog.json");
  // The same limit ran out as above, but the head had already arrived, so this chain starts with
  // the cause.
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "io: no data received for 200 ms");
}

// The TCP connection itself succeeds here. The connect limit must therefore cover the TLS
// handshake as well, and running out of it reads the same as a refused port.
TEST(HttpClient, ConnectingGivesUpAfterTheConnectTimeout) {
  test::KeepAliveServer silent([](const std::string&) { return std::nullopt; });
  HttpClient client(HttpClientOptions{.connect_timeout = std::chrono::milliseconds(200)});
  // An https address at a plain HTTP port: the TLS handshake never ends.
  const std::string u = "https://127.0.0.1:" + std::to_string(silent.port()) + "/catalog.json";
  auto body = http_get_whole(client, u);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), u + ": connection failed");
}

TEST(HttpClient, RunningOutOfMemoryInAHandlerIsAnError) {
  test::KeepAliveServer server;
  HttpClient client;
  // The return type is written out because a lambda that does nothing but throw would otherwise
  // return void and not fit the handler.
  auto response = client.get(server.base_url() + "/x", {}, [](std::string_view) -> bool { throw std::bad_alloc(); });
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().text(), "io: out of memory");
  // Any other exception leaves the client as it came and reaches the caller.
  EXPECT_THROW(client.get(server.base_url() + "/x", {}, [](std::string_view) -> bool { throw std::logic_error("x"); }),
               std::logic_error);
  // The same client must still work after both aborted transfers; neither may leave a half-read
  // connection for the next request.
  auto after = http_get_whole(client, server.base_url() + "/x");
  ASSERT_TRUE(after) << after.error().text();
  EXPECT_EQ(*after, "ok");
}

// Fetches `count` times at once from each server; every server holds its
// replies until all of its requests are in, so each needs its own
// connection.
void fetch_in_parallel(HttpClient& client, const std::vector<test::KeepAliveServer*>& servers, std::size_t count) {
  std::vector<std::thread> threads;
  for (auto* server : servers) {
    // Set before the first thread of this server starts. Otherwise an early reply could free its
    // connection for a later request, and fewer than `count` would be opened.
    server->hold_until(count);
    for (std::size_t i = 0; i < count; ++i)
      threads.emplace_back([&client, server] {
        auto body = http_get_whole(client, server->base_url() + "/x");
        EXPECT_TRUE(body) << body.error().text();
      });
  }
  // After the joins each fetch has ended, so the number of accepted connections is final when the
  // function returns. The threads also hold a reference to the client, which must outlive them.
  for (auto& t : threads) t.join();
}

// Enough for every lane of a download to find its connection open again.
TEST(HttpClient, KeepsAtMost32IdleConnectionsPerHost) {
  constexpr std::size_t kPerHost = HttpPool::kMaxIdlePerOrigin;
  static_assert(kPerHost == 32);
  // The clock stands still, so no connection is dropped for its age and the limit on their number
  // is tested alone.
  test::FakeClock clock;
  HttpClient client(HttpClientOptions{.clock = &clock});
  test::KeepAliveServer server;
  // 34 requests at once open 34 connections. 32 of them may stay idle, so two are closed.
  fetch_in_parallel(client, {&server}, kPerHost + 2);
  EXPECT_EQ(server.accepted(), kPerHost + 2);
  // The server notices a close some time after the client made it, hence the wait.
  ASSERT_TRUE(test::wait_until([&] { return server.closed() == 2; })) << server.closed();
  // The ones kept serve as many parallel requests again.
  fetch_in_parallel(client, {&server}, kPerHost);
  // Still 34: the second round found its 32 connections in the pool and opened none.
  EXPECT_EQ(server.accepted(), kPerHost + 2);
  EXPECT_EQ(server.closed(), 2u);
}

TEST(HttpClient, KeepsAtMost64IdleConnectionsOverall) {
  static_assert(HttpPool::kMaxIdle == 64);
  // (64 + 2) / 3 is 22, and three servers with 22 each make 66 connections, two over the overall
  // limit. 22 is below the 32 per host, so that limit cannot be what closes them.
  constexpr std::size_t kEach = (HttpPool::kMaxIdle + 2) / 3;  // two more than fit
  static_assert(3 * kEach == HttpPool::kMaxIdle + 2 && kEach <= HttpPool::kMaxIdlePerOrigin);
  test::FakeClock clock;
  HttpClient client(HttpClientOptions{.clock = &clock});
  test::KeepAliveServer a, b, c;
  const std::vector<test::KeepAliveServer*> servers{&a, &b, &c};
  // Takes the counter as a pointer to a member function, so one helper sums up accepted as well as
  // closed connections over the three servers.
  auto total = [&](std::size_t (test::KeepAliveServer::*count)()) {
    std::size_t sum = 0;
    for (auto* s : servers) sum += (s->*count)();
    return sum;
  };
  fetch_in_parallel(client, servers, kEach);
  EXPECT_EQ(total(&test::KeepAliveServer::accepted), 3 * kEach);
  ASSERT_TRUE(test::wait_until([&] { return total(&test::KeepAliveServer::closed) == 2; }));
  // The oldest two went; every server still has one to reuse.
  for (auto* s : servers) {
    auto body = http_get_whole(client, s->base_url() + "/x");
    EXPECT_TRUE(body) << body.error().text();
  }
  // Still 66 accepted, so the three single requests ran over kept connections.
  EXPECT_EQ(total(&test::KeepAliveServer::accepted), 3 * kEach);
  EXPECT_EQ(total(&test::KeepAliveServer::closed), 2u);
}

TEST(HttpClient, IdleConnectionsAreClosedAfter15Seconds) {
  // The two values sit on either side of the limit: after 14 seconds the connection is used again,
  // at exactly 15 it is already too old. The first pair is spelled out so that the type of the
  // list can be deduced.
  for (auto [idle, reused] : {std::pair{std::chrono::seconds(14), true}, {std::chrono::seconds(15), false}}) {
    SCOPED_TRACE(idle.count());
    test::FakeClock clock;
    HttpClient client(HttpClientOptions{.clock = &clock});
    test::KeepAliveServer server;
    ASSERT_TRUE(http_get_whole(client, server.base_url() + "/x"));
    clock.advance(idle);
    ASSERT_TRUE(http_get_whole(client, server.base_url() + "/x"));
    // One accepted connection means that the second request reused the first one's; two mean that
    // it had to open its own.
    EXPECT_EQ(server.accepted(), reused ? 1u : 2u);
    if (!reused) {
      EXPECT_TRUE(test::wait_until([&] { return server.closed() == 1; }));
    }
  }
}

TEST(HttpClient, MalformedRepliesAreProtocolErrors) {
  const std::string replies[] = {
      "Kein HTTP, sondern Unsinn\r\n\r\n",
      "HTTP/1.1 abc Kaputt\r\n\r\n",
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply);
    test::RawTcpServer raw(reply);
    const std::string u = "http://127.0.0.1:" + std::to_string(raw.port()) + "/catalog.json";
    HttpClient client;
    auto body = http_get_whole(client, u);
    ASSERT_FALSE(body);
    // An ASSERT, because the lines below index the chain and must not run on a shorter one. Of the
    // cause just the prefix is compared, since the rest is detail.
    ASSERT_EQ(body.error().chain().size(), 2u);
    EXPECT_EQ(body.error().chain()[0], u);
    EXPECT_THAT(body.error().chain()[1], StartsWith("protocol: "));
  }
}

// Here 12 of the promised 100 bytes arrive and then the connection ends, instead of falling
// silent. That has to be an error too, or a truncated file would pass for a complete one.
TEST(HttpClient, BodyCutShortIsAReadErrorWithoutTheUrl) {
  test::RawTcpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nnur ein Teil");
  HttpClient client;
  auto body = http_get_whole(client, "http://127.0.0.1:" + std::to_string(raw.port()) + "/catalog.json");
  ASSERT_FALSE(body);
  ASSERT_EQ(body.error().chain().size(), 1u);
  EXPECT_THAT(body.error().text(), StartsWith("io: "));
}

TEST(HttpClient, ProxyFromTheEnvironmentInItsOrder) {
  // Each row holds the variables, the expected proxy and the expected exceptions. The rows show
  // ALL_PROXY ahead of HTTPS_PROXY and that ahead of HTTP_PROXY. A value that is empty or no valid
  // URL is passed over and the next variable counts. Exceptions are kept even without a proxy.
  const test::ProxyCase cases[] = {
      {{}, "", ""},
      {{{"https_proxy", "http://s:1"}, {"HTTP_PROXY", "http://H:2"}}, "http://s:1", ""},
      {{{"all_proxy", "socks5://a:1"}, {"HTTPS_PROXY", "http://S:2"}}, "socks5://a:1", ""},
      {{{"ALL_PROXY", "http://[kaputt"}, {"http_proxy", "http://h:1"}}, "http://h:1", ""},
      {{{"ALL_PROXY", ""}, {"http_proxy", "http://h:1"}}, "http://h:1", ""},
      {{{"no_proxy", "c"}}, "", "c"},
  };
  // Both spellings of one name: tests/server/posix (Windows has one variable
  // for both).
  test::expect_proxy_settings(cases);
}

TEST(HttpClient, RequestsGoThroughTheProxyUnlessTheHostIsExcepted) {
  test::RawTcpServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
  const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  HttpClient client(ProxySettings{proxy_url, ""});
  // The target is never resolved: the proxy gets the whole URL.
  auto body = http_get_whole(client, "http://games.invalid/catalog.json");
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, "proxied");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A proxy for plain HTTP gets the absolute URL in the request line, where a direct server would
  // see just the path.
  EXPECT_THAT(proxy.requests()[0], StartsWith("GET http://games.invalid/catalog.json HTTP/1.1"));

  test::RawTcpServer direct("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirekt");
  // The proxy is set here as well; the second entry of the list matches the host and sends the
  // request past it.
  HttpClient excepted(ProxySettings{proxy_url, "localhost,127.0.0.1"});
  auto body2 = http_get_whole(excepted, "http://127.0.0.1:" + std::to_string(direct.port()) + "/x");
  ASSERT_TRUE(body2) << body2.error().text();
  EXPECT_EQ(*body2, "direkt");
  // The proxy's count is still 1 from the first client, so the excepted request did not touch it.
  EXPECT_EQ(proxy.requests().size(), 1u);
}

}  // namespace
}  // namespace ludorin

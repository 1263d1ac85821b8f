// The client's rules over https, where transfers run on the engine thread
// and the handlers on the caller's: errors, early ends, exceptions, the
// time rules and the piece size. The server is cpp-httplib over OpenSSL
// (HTTP/1.1), which the Windows build of the tests does not have.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/http_client.h"
#include "support/gate.h"
#include "support/local_http_server.h"
#include "support/posix/test_certificate.h"
#include "support/raw_tcp_server.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

constexpr std::size_t kBigBytes = std::size_t{4} << 20;

class HttpsClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::make_test_certificate(dir_.path(), certificate_)) << "openssl could not make a test certificate";
    server_ = std::make_unique<httplib::SSLServer>(certificate_.cert.c_str(), certificate_.key.c_str());
    server_->Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hallo", "text/plain"); });
    server_->Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
      res.status = 418;
      res.set_content("body of an error", "text/plain");
    });
    server_->Get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server_->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(kBigBytes, 'b'), "application/octet-stream");
    });
    // A head and a first piece, then silence until the test ends.
    server_->Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
        // The held replies all end together at the test's end, and
        // cpp-httplib frames every chunk through one buffer shared by all
        // of them: one reply writes at a time.
        if (offset == 0) {
          std::lock_guard lock(writing_);
          return sink.write("anfang", 6);
        }
        silence_.wait();
        std::lock_guard lock(writing_);
        sink.done();
        return true;
      });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }

  void TearDown() override {
    silence_.open();
    client_.reset();  // its kept-alive connections go before the server stops
    if (!server_) return;
    server_->stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "https://localhost:" + std::to_string(port_) + path; }
  HttpClient& client(HttpClientOptions options = {}) {
    options.extra_roots_pem = test::read_file_text(certificate_.cert);
    client_ = std::make_unique<HttpClient>(std::move(options));
    return *client_;
  }

  test::TempDir dir_;
  test::TestCertificate certificate_;
  test::Gate silence_;
  std::mutex writing_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  std::unique_ptr<HttpClient> client_;
};

TEST_F(HttpsClientTest, AnswersErrorsAndRedirectsAsOverHttp) {
  auto& c = client();
  auto body = http_get_whole(c, url("/to-ok"));
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(*body, "hallo");

  bool body_called = false;
  auto teapot = c.get(url("/teapot"), {}, [&](std::string_view) { return body_called = true; });
  ASSERT_FALSE(teapot);
  EXPECT_EQ(teapot.error().text(), url("/teapot") + ": http status: 418");
  EXPECT_FALSE(body_called);
}

TEST_F(HttpsClientTest, HandlersEndTheTransferOnTheCallersThread) {
  auto& c = client();
  const auto caller = std::this_thread::get_id();
  bool body_called = false;
  auto declined = c.get(
      url("/ok"), {}, [&](std::string_view) { return body_called = true; },
      [&](const HttpResponse& head) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(head.status, 200);
        return false;
      });
  ASSERT_TRUE(declined) << declined.error().text();
  EXPECT_TRUE(declined->stopped);
  EXPECT_FALSE(body_called);

  // Stopping in the middle of the body, by the sink or by `abort`.
  std::size_t pieces = 0;
  auto stopped = c.get(url("/big"), {}, [&](std::string_view) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    return ++pieces < 3;
  });
  ASSERT_TRUE(stopped) << stopped.error().text();
  EXPECT_TRUE(stopped->stopped);
  EXPECT_EQ(pieces, 3u);
  bool got_a_piece = false;
  auto aborted = c.get(
      url("/hold"), {}, [&](std::string_view) { return got_a_piece = true; }, {},
      HttpRequestControl{.abort = [&] { return got_a_piece; }});
  ASSERT_TRUE(aborted) << aborted.error().text();
  EXPECT_TRUE(aborted->stopped);

  auto out_of_memory = c.get(url("/big"), {}, [](std::string_view) -> bool { throw std::bad_alloc(); });
  ASSERT_FALSE(out_of_memory);
  EXPECT_EQ(out_of_memory.error().text(), "io: out of memory");
  EXPECT_THROW(c.get(url("/big"), {}, [](std::string_view) -> bool { throw std::logic_error("x"); }),
               std::logic_error);
  auto after = http_get_whole(c, url("/ok"));
  ASSERT_TRUE(after) << after.error().text();
  EXPECT_EQ(*after, "hallo");
}

TEST_F(HttpsClientTest, ASilentServerMeetsEachTimeRule) {
  struct Case {
    const char* name;
    HttpClientOptions options;
    HttpRequestControl control;
    bool (*is)(const Error&);
    std::string cause;
  };
  const Case cases[] = {
      // Long enough for a handshake on a busy machine under a sanitizer.
      {"stall", {.stall_timeout = std::chrono::seconds(1)}, {}, &is_stall_error, "io: no data received for 1 s"},
      {"least rate", {.least_bytes_per_second = 4096, .slow_window = std::chrono::seconds(1)}, {}, &is_slow_error,
       "io: less than 4 KiB/s for 1 s"},
      {"time limit", {}, {.time_limit = std::chrono::seconds(1)}, &is_time_limit_error,
       "io: no complete answer within 1 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient& silent = client(c.options);
    // The TLS handshake happens first, on a request of its own: a slow one
    // (a busy machine, a sanitizer) would otherwise count as the silence.
    ASSERT_TRUE(http_get_whole(silent, url("/ok")));
    auto response = silent.get(url("/hold"), {}, [](std::string_view) { return true; }, {}, c.control);
    ASSERT_FALSE(response);
    EXPECT_TRUE(c.is(response.error()));
    // After the head: the cause alone.
    EXPECT_EQ(response.error().text(), c.cause);
  }
}

TEST_F(HttpsClientTest, PiecesStayWithinTheReceiveBuffer) {
  auto& c = client();
  std::size_t bytes = 0, largest = 0;
  auto response = c.get(
      url("/big"), {},
      [&](std::string_view piece) {
        bytes += piece.size();
        largest = std::max(largest, piece.size());
        return true;
      },
      {}, HttpRequestControl{.max_piece = 1000});
  ASSERT_TRUE(response) << response.error().text();
  EXPECT_EQ(bytes, kBigBytes);
  EXPECT_LE(largest, 1000u);
}

TEST(HttpsClient, AProxyIsAskedForATunnel) {
  test::RawTcpServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  HttpClient client(ProxySettings{"http://127.0.0.1:" + std::to_string(proxy.port()), ""});
  const std::string u = "https://games.invalid/catalog.json";
  auto body = http_get_whole(client, u);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().chain().front(), u);
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].substr(0, proxy.requests()[0].find('\r')), "CONNECT games.invalid:443 HTTP/1.1");
}

}  // namespace
}  // namespace ludorin

// Concurrent requests against nginx: over TLS with HTTP/2 they share one
// multiplexed connection; over HTTP/1.1 each takes a keep-alive connection
// of its own. nginx's connection log tells which connection served what.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/http_client.h"
#include "support/gate.h"
#include "support/posix/nginx_server.h"
#include "support/posix/test_certificate.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

constexpr std::size_t kRequests = 8;
constexpr std::size_t kFileBytes = std::size_t{1} << 20;

using test::read_file_text;

// A served folder with files "0".."7" of 1 MiB (each larger than what the
// client buffers for a caller that does not read), and a certificate for
// localhost.
class Http2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "root");
    for (std::size_t i = 0; i < kRequests; ++i)
      test::write_text(dir_ / "root" / std::to_string(i), std::string(kFileBytes, static_cast<char>('a' + i)));
    ASSERT_TRUE(test::make_test_certificate(dir_.path(), certificate_)) << "openssl could not make a test certificate";
  }

  test::NginxTls tls(bool http2) const { return {certificate_.cert, certificate_.key, http2}; }
  HttpClientOptions trusting() const { return {.extra_roots_pem = read_file_text(certificate_.cert)}; }

  // Per logged request: nginx's connection number and the protocol.
  static std::vector<std::pair<std::string, std::string>> logged(const test::NginxServer& nginx, std::size_t count) {
    std::vector<std::pair<std::string, std::string>> lines;
    test::wait_until([&] {
      lines.clear();
      std::istringstream log(read_file_text(nginx.connection_log()));
      std::string connection, protocol;
      while (log >> connection >> protocol) lines.emplace_back(connection, protocol);
      return lines.size() >= count;
    });
    return lines;
  }

  test::TempDir dir_;
  test::TestCertificate certificate_;
};

// Fetches the eight files from eight threads, each head handler holding
// its request until all eight are in flight together. Each reply says
// whether it came over a multiplexed connection.
void fetch_all_at_once(HttpClient& client, const std::string& base, bool multiplexed) {
  test::Gate all_in_flight;
  test::OpenAtEnd open_at_end{all_in_flight};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kRequests; ++i)
    threads.emplace_back([&, i] {
      std::size_t bytes = 0;
      bool right_bytes = true;
      auto response = client.get(
          base + "/" + std::to_string(i), {},
          [&](std::string_view piece) {
            right_bytes = right_bytes && piece.find_first_not_of(static_cast<char>('a' + i)) == std::string_view::npos;
            bytes += piece.size();
            return true;
          },
          [&](const HttpResponse&) {
            all_in_flight.wait();
            return true;
          });
      ASSERT_TRUE(response) << response.error().text();
      EXPECT_EQ(response->multiplexed, multiplexed);
      EXPECT_EQ(bytes, kFileBytes);
      EXPECT_TRUE(right_bytes);
    });
  EXPECT_TRUE(test::wait_until([&] { return all_in_flight.waiting() == static_cast<int>(kRequests); }))
      << all_in_flight.waiting() << " requests in flight";
  all_in_flight.open();
  for (auto& t : threads) t.join();
}

TEST_F(Http2Test, ConcurrentRequestsShareOneConnectionOnlyWhereHttp2IsOffered) {
  struct Case {
    const char* name;
    bool tls;
    bool http2;
    std::size_t connections;
    const char* protocol;
  };
  for (const Case& c : {Case{"TLS with HTTP/2", true, true, 1, "HTTP/2.0"},
                        Case{"TLS without HTTP/2", true, false, kRequests, "HTTP/1.1"},
                        Case{"plain http", false, false, kRequests, "HTTP/1.1"}}) {
    SCOPED_TRACE(c.name);
    test::NginxServer nginx(dir_ / "root", c.tls ? tls(c.http2) : test::NginxTls{});
    ASSERT_TRUE(nginx.started());
    HttpClient client(trusting());
    fetch_all_at_once(client, nginx.base_url(), c.http2);

    std::set<std::string> connections;
    for (const auto& [connection, protocol] : logged(nginx, kRequests)) {
      connections.insert(connection);
      EXPECT_EQ(protocol, c.protocol);
    }
    EXPECT_EQ(connections.size(), c.connections);
  }
}

TEST_F(Http2Test, Http1KeepAliveConnectionsServeTheNextRoundOverTls) {
  test::NginxServer nginx(dir_ / "root", tls(false));
  ASSERT_TRUE(nginx.started());
  HttpClient client(trusting());
  fetch_all_at_once(client, nginx.base_url(), false);
  fetch_all_at_once(client, nginx.base_url(), false);
  std::set<std::string> connections;
  for (const auto& line : logged(nginx, 2 * kRequests)) connections.insert(line.first);
  EXPECT_EQ(connections.size(), kRequests);
}

TEST_F(Http2Test, AConsumerThatWaitsHoldsUpNoOtherStream) {
  // Larger than curl's and nginx's stream windows, so a paused stream
  // would fill the connection's if its data were left unread.
  constexpr std::size_t kBigBytes = std::size_t{48} << 20;
  {
    std::ofstream big(dir_ / "root" / "big", std::ios::binary);
    big.seekp(kBigBytes - 1);
    big.put('\0');
  }
  test::NginxServer nginx(dir_ / "root", tls(true));
  ASSERT_TRUE(nginx.started());
  HttpClient client(trusting());

  test::Gate slow_consumer;
  test::OpenAtEnd open_at_end{slow_consumer};
  std::size_t big_bytes = 0;
  std::thread slow([&] {
    auto response = client.get(nginx.base_url() + "/big", {}, [&](std::string_view piece) {
      if (big_bytes == 0) slow_consumer.wait();
      big_bytes += piece.size();
      return true;
    });
    ASSERT_TRUE(response) << response.error().text();
  });
  ASSERT_TRUE(test::wait_until([&] { return slow_consumer.waiting() == 1; }));

  // The other streams run to their end while the big one waits.
  std::vector<std::thread> others;
  for (std::size_t i = 0; i < kRequests - 1; ++i)
    others.emplace_back([&, i] {
      auto body = http_get_whole(client, nginx.base_url() + "/" + std::to_string(i));
      ASSERT_TRUE(body) << body.error().text();
      EXPECT_EQ(body->size(), kFileBytes);
    });
  for (auto& t : others) t.join();
  EXPECT_EQ(big_bytes, 0u);

  slow_consumer.open();
  slow.join();
  EXPECT_EQ(big_bytes, kBigBytes);
  std::set<std::string> connections;
  for (const auto& line : logged(nginx, kRequests)) connections.insert(line.first);
  EXPECT_EQ(connections.size(), 1u);
}

}  // namespace
}  // namespace ludorin

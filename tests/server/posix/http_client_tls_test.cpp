// TLS against a server whose certificate the client must not trust. The
// server is cpp-httplib over OpenSSL, which the Windows build of the tests
// does not have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "server/http_client.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

using ::testing::HasSubstr;

// An https server on 127.0.0.1 with a self-signed certificate made by the
// openssl command; not running when that fails.
class SelfSignedServer {
 public:
  SelfSignedServer() {
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " +
                             key() + " -out " + cert() + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) return;
    server_ = std::make_unique<httplib::SSLServer>(cert().c_str(), key().c_str());
    server_->Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  ~SelfSignedServer() {
    if (!server_) return;
    server_->stop();
    thread_.join();
  }
  bool running() const { return server_ != nullptr; }
  std::string cert() const { return (dir_ / "cert.pem").string(); }
  std::string key() const { return (dir_ / "key.pem").string(); }
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  test::TempDir dir_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpClient, UntrustedCertificateFailsWithTheTlsText) {
  SelfSignedServer server;
  ASSERT_TRUE(server.running()) << "openssl could not make a test certificate";
  // Even a trust setting that OpenSSL itself would honour does not count:
  // only the compiled-in roots do.
  test::ScopedEnv ssl_cert_file("SSL_CERT_FILE", server.cert().c_str());

  const std::string u = server.base_url() + "/x";
  HttpClient client;
  auto body = http_get_whole(client, u);
  ASSERT_FALSE(body);
  ASSERT_EQ(body.error().chain().size(), 2u);
  EXPECT_EQ(body.error().chain()[0], u);
  EXPECT_THAT(body.error().chain()[1], HasSubstr("certificate"));
}

TEST(HttpClient, HttpsProxyMustChainToTheCompiledInRootsToo) {
  SelfSignedServer proxy;
  ASSERT_TRUE(proxy.running()) << "openssl could not make a test certificate";
  test::ScopedEnv ssl_cert_file("SSL_CERT_FILE", proxy.cert().c_str());
  HttpClient client(ProxySettings{proxy.base_url(), ""});
  const std::string u = "http://games.invalid/catalog.json";
  auto body = http_get_whole(client, u);
  ASSERT_FALSE(body);
  ASSERT_EQ(body.error().chain().size(), 2u);
  EXPECT_EQ(body.error().chain()[0], u);
  EXPECT_THAT(body.error().chain()[1], HasSubstr("certificate"));
}

}  // namespace
}  // namespace ludorin

// A handshake the kernel never completes. Linux drops handshakes beyond a
// full listening queue, so the client waits for them; Windows refuses them
// at once, so the case exists only here.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "server/http_client.h"

namespace ludorin {
namespace {

// A connection that never completes: the listening socket's queue is full,
// so the kernel drops further handshakes.
class FullBacklog {
 public:
  FullBacklog() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 0);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    for (int& fd : fillers_) {
      fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
  }
  ~FullBacklog() {
    for (int fd : fillers_) ::close(fd);
    ::close(listen_fd_);
  }
  int port() const { return port_; }

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  int fillers_[3] = {-1, -1, -1};
};

TEST(HttpClient, ConnectingToAFullQueueGivesUpAfterTheConnectTimeout) {
  FullBacklog full;
  HttpClient client(HttpClientOptions{.connect_timeout = std::chrono::milliseconds(200)});
  const std::string u = "http://127.0.0.1:" + std::to_string(full.port()) + "/catalog.json";
  auto body = http_get_whole(client, u);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), u + ": connection failed");
}

}  // namespace
}  // namespace ludorin

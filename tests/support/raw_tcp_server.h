#pragma once
// A TCP server on 127.0.0.1 that answers every connection with fixed bytes
// and closes it: for replies no real HTTP server would send, and for
// standing in as a proxy. It records the head of each request it received.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/socket.h"

namespace ludorin::test {

class RawTcpServer {
 public:
  explicit RawTcpServer(std::string reply);
  ~RawTcpServer();
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  int port() const { return port_; }
  std::vector<std::string> requests();

 private:
  void serve();

  std::string reply_;
  Socket listen_socket_ = kNoSocket;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace ludorin::test

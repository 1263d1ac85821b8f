#pragma once
// A TCP server on 127.0.0.1 that answers every connection with fixed bytes
// and closes it: for replies no real HTTP server would send, and for
// standing in as a proxy. It records the head of each request it received.

#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace ludorin::test {

class RawTcpServer {
 public:
  explicit RawTcpServer(std::string reply);
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  int port() const { return server_.port(); }
  std::vector<std::string> requests();

 private:
  void serve(Socket s);

  std::string reply_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  // Last: its threads use everything above.
  LoopbackServer server_;
};

}  // namespace ludorin::test

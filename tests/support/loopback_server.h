#pragma once
// A TCP server on a free port of 127.0.0.1 for the tests' own servers: an
// owned thread accepts, and each connection is served by the handler on a
// thread of its own. Stopping wakes every blocked accept and receive and
// joins all of them, so a test never leaves a thread behind.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/socket.h"

namespace ludorin::test {

class LoopbackServer {
 public:
  // Serves one connection; the server closes the socket once it returns.
  using Handler = std::function<void(Socket connection)>;

  // Listening and accepting from here on.
  explicit LoopbackServer(Handler handler, int backlog = 16);
  // Stops.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}"
  std::string base_url() const;

  // Accepts no more, shuts every open connection down (a handler blocked
  // in receive_some() sees the end) and joins every thread. A handler that
  // waits for something else must be woken by its owner first.
  void stop();

 private:
  void accept_loop();
  void serve(Socket connection);

  Handler handler_;
  Socket listener_ = kNoSocket;
  int port_ = 0;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<Socket> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// What arrives up to the blank line that ends a request's head (and any
// bytes after it in the same read); less when the peer stops first.
std::string receive_head(Socket s);
// Sends all of `data`; false once the peer is gone.
bool send_all(Socket s, std::string_view data);

}  // namespace ludorin::test

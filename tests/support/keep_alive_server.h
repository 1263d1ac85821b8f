#pragma once
// A keep-alive HTTP/1.1 server on 127.0.0.1 that shows what a client does
// with its connections: how many it opened and closed, and the exact
// request target of every request (as sent, nothing normalised). Replies
// can be held back until several requests wait at once, so that a test can
// make a client open parallel connections; or never sent at all.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/loopback_server.h"

namespace ludorin::test {

class KeepAliveServer {
 public:
  // The whole reply to a request target; nullopt: answer nothing and keep
  // the connection open.
  using Reply = std::function<std::optional<std::string>(const std::string& target)>;

  // By default every request gets "200" with the body "ok".
  explicit KeepAliveServer(Reply reply = {});
  ~KeepAliveServer();
  KeepAliveServer(const KeepAliveServer&) = delete;
  KeepAliveServer& operator=(const KeepAliveServer&) = delete;

  int port() const { return server_.port(); }
  // "http://127.0.0.1:{port}"
  std::string base_url() const { return server_.base_url(); }

  // From now on replies wait until `count` requests are waiting together;
  // then all of them are answered and replies flow freely again.
  void hold_until(std::size_t count);

  std::size_t accepted();
  std::size_t closed();
  std::vector<std::string> targets();

 private:
  void serve(Socket s);
  void wait_for_company(std::unique_lock<std::mutex>& lock);

  Reply reply_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::size_t hold_count_ = 0;
  std::size_t holding_ = 0;
  std::size_t released_round_ = 0;
  std::size_t accepted_ = 0;
  std::size_t closed_ = 0;
  std::vector<std::string> targets_;
  // Last: its threads use everything above.
  LoopbackServer server_;
};

}  // namespace ludorin::test

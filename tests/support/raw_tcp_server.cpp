/*
 * Handles one request per connection: it reads the head, records it, sends the fixed reply and
 * ends the sending side.
 */
#include "support/raw_tcp_server.h"

namespace ludorin::test {

RawTcpServer::RawTcpServer(std::string reply)
    : reply_(std::move(reply)), server_([this](Socket s) { serve(s); }) {}

std::vector<std::string> RawTcpServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawTcpServer::serve(Socket s) {
  const std::string head = receive_head(s);
  {
    std::lock_guard lock(mutex_);
    // Recorded before replying, so a client holding the reply finds its request listed.
    requests_.push_back(head);
  }
  send_all(s, reply_);
  shut_down_sending(s);
}

}  // namespace ludorin::test

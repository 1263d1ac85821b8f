#include "support/raw_tcp_server.h"

namespace ludorin::test {

RawTcpServer::RawTcpServer(std::string reply)
    : reply_(std::move(reply)), server_([this](Socket s) { serve(s); }) {}

std::vector<std::string> RawTcpServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawTcpServer::serve(Socket s) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const long n = receive_some(s, buf, sizeof buf);
    if (n <= 0) break;
    head.append(buf, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(head);
  }
  std::size_t sent = 0;
  while (sent < reply_.size()) {
    const long n = send_some(s, reply_.data() + sent, reply_.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  shut_down_sending(s);
}

}  // namespace ludorin::test

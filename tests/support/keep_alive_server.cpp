#include "support/keep_alive_server.h"

#include "support/socket.h"

namespace ludorin::test {

KeepAliveServer::KeepAliveServer(Reply reply) : reply_(std::move(reply)) {
  if (!reply_) reply_ = [](const std::string&) { return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"; };
  const LoopbackListener listener = listen_on_loopback(64);
  listen_socket_ = listener.socket;
  port_ = listener.port;
  acceptor_ = std::thread([this] { accept_loop(); });
}

KeepAliveServer::~KeepAliveServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Wakes every blocked accept() and recv().
    stop_listening(listen_socket_);
    for (Socket s : connections_) shut_down(s);
  }
  changed_.notify_all();
  acceptor_.join();
  for (auto& t : threads_) t.join();
  for (Socket s : connections_) close_socket(s);
  close_listener(listen_socket_);
}

std::string KeepAliveServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void KeepAliveServer::hold_until(std::size_t count) {
  std::lock_guard lock(mutex_);
  hold_count_ = count;
  holding_ = 0;
}

std::size_t KeepAliveServer::accepted() {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::size_t KeepAliveServer::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<std::string> KeepAliveServer::targets() {
  std::lock_guard lock(mutex_);
  return targets_;
}

void KeepAliveServer::accept_loop() {
  while (true) {
    const Socket s = accept_connection(listen_socket_);
    std::lock_guard lock(mutex_);
    if (s == kNoSocket || stopping_) {
      if (s != kNoSocket) close_socket(s);
      return;
    }
    ++accepted_;
    connections_.push_back(s);
    threads_.emplace_back([this, s] { serve(s); });
  }
}

void KeepAliveServer::wait_for_company(std::unique_lock<std::mutex>& lock) {
  if (hold_count_ == 0) return;
  const std::size_t round = released_round_;
  if (++holding_ >= hold_count_) {
    hold_count_ = 0;
    holding_ = 0;
    ++released_round_;
    changed_.notify_all();
    return;
  }
  changed_.wait(lock, [&] { return stopping_ || released_round_ != round; });
}

void KeepAliveServer::serve(Socket s) {
  std::string buffer;
  char chunk[4096];
  bool open = true;
  while (open) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      const long n = receive_some(s, chunk, sizeof chunk);
      if (n <= 0) {
        open = false;
        break;
      }
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (!open) break;
    const std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    const std::size_t first = head.find(' ');
    const std::size_t second = head.find(' ', first + 1);
    const std::string target = first == std::string::npos ? head : head.substr(first + 1, second - first - 1);
    {
      std::unique_lock lock(mutex_);
      targets_.push_back(target);
      wait_for_company(lock);
      if (stopping_) break;
    }
    const std::optional<std::string> reply = reply_(target);
    if (!reply) continue;  // silent: the next recv() waits until the end
    std::size_t sent = 0;
    while (sent < reply->size()) {
      const long n = send_some(s, reply->data() + sent, reply->size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  std::lock_guard lock(mutex_);
  if (!stopping_) ++closed_;
}

}  // namespace ludorin::test

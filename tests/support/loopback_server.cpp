/*
 * An acceptor thread takes connections and starts one thread for each, which runs the handler and
 * then closes the socket. stop() shuts the sockets down to wake blocked calls, then joins the
 * acceptor before the connection threads. mutex_ guards the stopping flag and the list of open
 * connections.
 */
#include "support/loopback_server.h"

#include <algorithm>

namespace ludorin::test {

LoopbackServer::LoopbackServer(Handler handler, int backlog) : handler_(std::move(handler)) {
  const LoopbackListener listener = listen_on_loopback(backlog);
  listener_ = listener.socket;
  port_ = listener.port;
  // Started last, because the loop reads listener_ without the lock.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::stop() {
  {
    std::lock_guard lock(mutex_);
    // The destructor calls this again after an explicit stop(); joining a thread twice would
    // throw.
    if (stopping_) return;
    stopping_ = true;
    stop_listening(listener_);
    for (Socket s : connections_) shut_down(s);
  }
  acceptor_.join();
  close_listener(listener_);
  // No thread is added once the acceptor has ended.
  for (std::thread& t : threads_) t.join();
}

void LoopbackServer::accept_loop() {
  while (true) {
    const Socket s = accept_connection(listener_);
    if (s == kNoSocket) return;
    std::lock_guard lock(mutex_);
    // A connection accepted while stop() ran has missed its shutdown pass, so no handler may start
    // on it.
    if (stopping_) {
      close_socket(s);
      return;
    }
    connections_.push_back(s);
    threads_.emplace_back([this, s] { serve(s); });
  }
}

void LoopbackServer::serve(Socket connection) {
  handler_(connection);
  // Under the lock, so that stop() never shuts down a socket number that
  // has been closed and handed out again.
  std::lock_guard lock(mutex_);
  std::erase(connections_, connection);
  close_socket(connection);
}

std::string receive_head(Socket s) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    const long n = receive_some(s, buf, sizeof buf);
    if (n <= 0) break;
    head.append(buf, static_cast<std::size_t>(n));
  }
  return head;
}

bool send_all(Socket s, std::string_view data) {
  while (!data.empty()) {
    // A send may take only part of the data; the rest goes out in the next round.
    const long n = send_some(s, data.data(), data.size());
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ludorin::test

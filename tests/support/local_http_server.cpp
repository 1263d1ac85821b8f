#include "support/local_http_server.h"

#include <stdexcept>

namespace ludorin::test {

LocalHttpServer::LocalHttpServer() {
  // Code under test that fetches through the process-wide client keeps its
  // connection open for reuse, and stop() would wait for that connection to
  // time out. Answering with "Connection: close" ends each one at once;
  // tests of connection reuse raise the count and bring a client of their
  // own, which closes its connections when it goes.
  server_.set_keep_alive_max_count(1);
  // Bounds the wait should a connection stay open all the same.
  server_.set_keep_alive_timeout(1);
  // The head and the body go out in separate writes; with Nagle's
  // algorithm the body waits for the client's delayed ACK, 40 ms a request.
  server_.set_tcp_nodelay(true);
}

void LocalHttpServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a test port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // This httplib has no wait-until-ready; the socket is already bound, so
  // connections queue until the loop runs. Yield until it does.
  while (!server_.is_running()) std::this_thread::yield();
}

LocalHttpServer::~LocalHttpServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string LocalHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace ludorin::test

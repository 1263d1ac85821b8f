#include "support/local_http_server.h"

#include <stdexcept>

namespace ludorin::test {

LocalHttpServer::LocalHttpServer() = default;

void LocalHttpServer::start() {
  // The client keeps connections open for reuse; a short keep-alive lets
  // stop() finish without waiting out the default five seconds.
  server_.set_keep_alive_timeout(1);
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

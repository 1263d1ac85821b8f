#pragma once
// An HTTP server on 127.0.0.1 inside the test process (cpp-httplib).

#include <httplib.h>

#include <string>
#include <thread>

namespace ludorin::test {

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Register handlers (and any keep-alive settings) before start().
  httplib::Server& server() { return server_; }
  void start();
  int port() const { return port_; }
  // "http://127.0.0.1:{port}"
  std::string base_url() const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace ludorin::test

#pragma once
// nginx serving a folder on 127.0.0.1, started through tests/support/nginx.sh
// so the C++ tests and the scripts pick ports and write configs the same way.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace ludorin::test {

// A certificate and key (PEM files) to speak TLS with, and whether to offer
// HTTP/2 there; no certificate: plain http.
struct NginxTls {
  std::filesystem::path cert;
  std::filesystem::path key;
  bool http2 = false;
};

class NginxServer {
 public:
  // Serves `root`; started() tells whether nginx came up.
  explicit NginxServer(const std::filesystem::path& root, const NginxTls& tls = {});
  // Stops nginx and waits for it.
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool started() const { return port_ != 0; }
  // "http://127.0.0.1:{port}", or with TLS "https://localhost:{port}"
  std::string base_url() const;
  // The access log: request, status, body bytes, Range header per line.
  std::filesystem::path access_log() const { return work_ / "nginx-access.log"; }
  // The connection's serial number and protocol ("HTTP/2.0") per request.
  std::filesystem::path connection_log() const { return work_ / "nginx-connections.log"; }

 private:
  TempDir work_;
  bool tls_ = false;
  pid_t shell_ = -1;
  int port_ = 0;
};

}  // namespace ludorin::test

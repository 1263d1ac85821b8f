#include "support/posix/nginx_server.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "support/wait_until.h"

extern char** environ;

namespace ludorin::test {

namespace {

// The shell stays nginx's parent: it writes the port once nginx listens and
// on SIGTERM stops nginx and waits for it, so nothing is left unreaped.
constexpr const char* kScript = R"(
source "$0" || exit 1
trap 'stop_nginx; exit 0' TERM
NGINX_HTTP2=$5
if [[ -n $3 ]]; then start_nginx "$1" "$2" "$3" "$4" || exit 1; else start_nginx "$1" "$2" || exit 1; fi
echo "$NGINX_PORT" > "$2/port.tmp" && mv "$2/port.tmp" "$2/port"
wait "$NGINX_PID"
)";

}  // namespace

NginxServer::NginxServer(const std::filesystem::path& root, const NginxTls& tls) : tls_(!tls.cert.empty()) {
  const std::string helper = std::string(LUDORIN_SOURCE_DIR) + "/tests/support/nginx.sh";
  std::string args[] = {"bash", "-c", kScript, helper, root.string(), work_.path().string(),
                        tls.cert.string(), tls.key.string(), tls.http2 ? "1" : "0"};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                  args[5].data(), args[6].data(), args[7].data(), args[8].data(), nullptr};
  if (posix_spawnp(&shell_, "bash", nullptr, nullptr, argv, environ) != 0) {
    shell_ = -1;
    return;
  }
  bool shell_ended = false;
  wait_until(
      [&] {
        int status = 0;
        if (::waitpid(shell_, &status, WNOHANG) == shell_) shell_ended = true;
        return shell_ended || std::filesystem::exists(work_ / "port");
      },
      std::chrono::seconds(180));
  if (shell_ended) {
    shell_ = -1;
    return;
  }
  std::ifstream(work_ / "port") >> port_;
}

NginxServer::~NginxServer() {
  // kill() with -1 would signal every process this user may signal.
  if (shell_ <= 0) return;
  ::kill(shell_, SIGTERM);
  int status = 0;
  ::waitpid(shell_, &status, 0);
}

std::string NginxServer::base_url() const {
  // A certificate names a host, not an address.
  return (tls_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_);
}

}  // namespace ludorin::test

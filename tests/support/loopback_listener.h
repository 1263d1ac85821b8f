/*
 * Opens a listening TCP socket that only this machine can reach and returns it with its port; the
 * caller owns the descriptor.
 */
#pragma once
// A listening socket on a free port of 127.0.0.1, for the test servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace ludorin::test {

struct LoopbackListener {
  int fd;
  int port;
};

inline LoopbackListener listen_on_loopback(int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind() picks a free one, which getsockname() writes back into addr.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot open a test socket");
  return {fd, ntohs(addr.sin_port)};
}

}  // namespace ludorin::test

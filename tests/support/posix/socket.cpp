/*
 * The socket calls of the test servers on POSIX systems. Shutting down and closing are separate
 * steps: a shutdown wakes a thread blocked on the socket while its number stays taken, and closing
 * frees the number for reuse.
 */
#include "support/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ludorin::test {

namespace {

int fd(Socket s) { return static_cast<int>(s); }

// Port zero asks bind() for any free port.
sockaddr_in loopback_any_port() {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

}  // namespace

LoopbackListener listen_on_loopback(int backlog) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = loopback_any_port();
  socklen_t len = sizeof addr;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, backlog) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The caller gets no descriptor when this throws, so it is closed here.
    if (s >= 0) ::close(s);
    throw std::runtime_error("cannot open a test socket");
  }
  return {s, ntohs(addr.sin_port)};
}

// The port is free again on return, so nothing listens there unless another socket takes it later.
int unused_loopback_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = loopback_any_port();
  socklen_t len = sizeof addr;
  const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (s >= 0) ::close(s);
  if (!bound) throw std::runtime_error("cannot find a free test port");
  return ntohs(addr.sin_port);
}

// Any failure becomes kNoSocket, which ends the accept loop.
Socket accept_connection(Socket listener) {
  const int s = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return s < 0 ? kNoSocket : s;
}

// On Linux this makes a blocked accept4() fail, so the acceptor thread can end.
void stop_listening(Socket listener) { ::shutdown(fd(listener), SHUT_RDWR); }

void close_listener(Socket listener) { ::close(fd(listener)); }

long receive_some(Socket s, char* buffer, std::size_t size) { return ::recv(fd(s), buffer, size, 0); }

// Without MSG_NOSIGNAL, sending to a peer that is gone would raise SIGPIPE and by default end the
// process.
long send_some(Socket s, const char* data, std::size_t size) { return ::send(fd(s), data, size, MSG_NOSIGNAL); }

void shut_down(Socket s) { ::shutdown(fd(s), SHUT_RDWR); }

void shut_down_sending(Socket s) { ::shutdown(fd(s), SHUT_WR); }

void close_socket(Socket s) { ::close(fd(s)); }

}  // namespace ludorin::test

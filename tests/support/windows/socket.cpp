#include "support/socket.h"

#include <winsock2.h>
#include <windows.h>

#include <climits>
#include <stdexcept>

namespace ludorin::test {

namespace {

SOCKET raw(Socket s) { return static_cast<SOCKET>(s); }

// Winsock works only after WSAStartup; once for the whole test run.
void start_winsock() {
  static const bool started = [] {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    return true;
  }();
  (void)started;
}

// Sockets are inheritable by default; programs the tests start must not
// hold the servers' connections open.
SOCKET new_socket() {
  start_winsock();
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in loopback_any_port() {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

int clamp(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

LoopbackListener listen_on_loopback(int backlog) {
  const SOCKET s = new_socket();
  sockaddr_in addr = loopback_any_port();
  int len = sizeof addr;
  if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(s, backlog) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (s != INVALID_SOCKET) ::closesocket(s);
    throw std::runtime_error("cannot open a test socket");
  }
  return {static_cast<Socket>(s), ntohs(addr.sin_port)};
}

int unused_loopback_port() {
  const SOCKET s = new_socket();
  sockaddr_in addr = loopback_any_port();
  int len = sizeof addr;
  const bool bound = s != INVALID_SOCKET && ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (s != INVALID_SOCKET) ::closesocket(s);
  if (!bound) throw std::runtime_error("cannot find a free test port");
  return ntohs(addr.sin_port);
}

Socket accept_connection(Socket listener) {
  const SOCKET s = ::accept(raw(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return static_cast<Socket>(s);
}

// shutdown() does not wake a blocked accept() on Windows; closing does.
void stop_listening(Socket listener) { ::closesocket(raw(listener)); }

void close_listener(Socket) {}

long receive_some(Socket s, char* buffer, std::size_t size) { return ::recv(raw(s), buffer, clamp(size), 0); }

long send_some(Socket s, const char* data, std::size_t size) { return ::send(raw(s), data, clamp(size), 0); }

// Wine's shutdown() leaves a recv() blocked in another thread waiting;
// cancelling the socket's pending I/O wakes it there and on Windows.
void shut_down(Socket s) {
  ::shutdown(raw(s), SD_BOTH);
  ::CancelIoEx(reinterpret_cast<HANDLE>(raw(s)), nullptr);
}

void shut_down_sending(Socket s) { ::shutdown(raw(s), SD_SEND); }

void close_socket(Socket s) { ::closesocket(raw(s)); }

}  // namespace ludorin::test

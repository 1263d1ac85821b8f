#pragma once
// Just enough TCP on 127.0.0.1 for the test servers, the same calls on every
// system: descriptors on Linux, Winsock sockets on Windows.

#include <cstddef>
#include <cstdint>

namespace ludorin::test {

// A socket as the system names it; both kinds fit. -1 means none on both
// (it is INVALID_SOCKET).
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

struct LoopbackListener {
  Socket socket;
  int port;
};

// A listening socket on a free port of 127.0.0.1; throws when there is none.
LoopbackListener listen_on_loopback(int backlog);
// A port of 127.0.0.1 where nobody listens (bound once, then let go).
int unused_loopback_port();

// The next connection, or kNoSocket once the listener was stopped.
Socket accept_connection(Socket listener);
// Makes a blocked accept_connection() return. Call close_listener() after
// the accepting thread has ended.
void stop_listening(Socket listener);
void close_listener(Socket listener);

// Bytes received, 0 at the end of the stream, negative on an error.
long receive_some(Socket s, char* buffer, std::size_t size);
// Bytes sent, negative on an error; a peer that is gone never raises a
// signal.
long send_some(Socket s, const char* data, std::size_t size);
// Both directions: wakes a blocked receive_some() in another thread.
void shut_down(Socket s);
void shut_down_sending(Socket s);
void close_socket(Socket s);

}  // namespace ludorin::test

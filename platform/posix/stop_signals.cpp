/*
 * Turns SIGINT and SIGTERM into bytes in a non-blocking pipe that wait() polls. The handler writes
 * one kind of byte and wake() another, so wait() can tell them apart as it drains the pipe, and a
 * signal outranks a wake. The constructor creates the pipe before it installs the handlers; the
 * destructor goes the other way and restores the old handlers before it closes the pipe.
 */
#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace ludorin::platform {

namespace {

// The handler can reach nothing but globals. These pipes belong to the one
// live StopSignals.
std::atomic<int> g_signal_write{-1};
struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

constexpr char kSignalByte = 's';
constexpr char kWakeByte = 'w';

void on_stop_signal(int) {
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const int fd = g_signal_write.load();
  if (fd >= 0) [[maybe_unused]] auto n = ::write(fd, &kSignalByte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    handles_[0] = fds[0];
    handles_[1] = fds[1];
  }
  g_signal_write.store(fds[1]);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts back the default action per signal, so a SIGTERM after a first SIGINT still
  // reaches the handler.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(SIGINT, &action, &g_previous_int);
  ::sigaction(SIGTERM, &action, &g_previous_term);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
  g_signal_write.store(-1);
  for (NativeHandle fd : handles_)
    if (fd >= 0) ::close(static_cast<int>(fd));
}

void StopSignals::wake() {
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  if (handles_[1] >= 0) [[maybe_unused]] auto n = ::write(static_cast<int>(handles_[1]), &kWakeByte, 1);
}

StopSignals::Wake StopSignals::wait(std::chrono::milliseconds timeout) {
  const int wake_read = static_cast<int>(handles_[0]);
  if (wake_read < 0) return Wake::Timeout;
  pollfd pfd{wake_read, POLLIN, 0};
  int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
  // The signal that interrupted poll() may be one of ours; its byte is then found by the drain
  // below.
  if (ready < 0 && errno == EINTR) ready = 0;
  // Drain everything: several wakes since the last wait are one wake.
  Wake result = ready > 0 ? Wake::Woken : Wake::Timeout;
  char buf[64];
  // The read end is non-blocking, so an emptied pipe ends the loop with EAGAIN instead of hanging.
  for (;;) {
    const ssize_t n = ::read(wake_read, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == kSignalByte) stopped_ = true, result = Wake::Signal;
    if (result != Wake::Signal) result = Wake::Woken;
  }
  return result;
}

}  // namespace ludorin::platform

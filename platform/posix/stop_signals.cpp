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
  const int saved = errno;
  const int fd = g_signal_write.load();
  if (fd >= 0) [[maybe_unused]] auto n = ::write(fd, &kSignalByte, 1);
  errno = saved;
}

}  // namespace

StopSignals::Pipe StopSignals::make_pipe() {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return {-1, -1};
  return {fds[0], fds[1]};
}

StopSignals::StopSignals() : StopSignals(make_pipe()) {}

StopSignals::StopSignals(Pipe pipe) : wake_read_(pipe.read), wake_write_(pipe.write) {
  g_signal_write.store(pipe.write);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(SIGINT, &action, &g_previous_int);
  ::sigaction(SIGTERM, &action, &g_previous_term);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &g_previous_int, nullptr);
  ::sigaction(SIGTERM, &g_previous_term, nullptr);
  g_signal_write.store(-1);
}

void StopSignals::wake() {
  // A full pipe already holds a wake-up; losing this byte loses nothing.
  if (wake_write_.get() >= 0) [[maybe_unused]] auto n = ::write(wake_write_.get(), &kWakeByte, 1);
}

StopSignals::Wake StopSignals::wait(std::chrono::milliseconds timeout) {
  if (wake_read_.get() < 0) return Wake::Timeout;
  pollfd pfd{wake_read_.get(), POLLIN, 0};
  int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
  if (ready < 0 && errno == EINTR) ready = 0;
  // Drain everything: several wakes since the last wait are one wake.
  Wake result = ready > 0 ? Wake::Woken : Wake::Timeout;
  char buf[64];
  for (;;) {
    const ssize_t n = ::read(wake_read_.get(), buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == kSignalByte) stopped_ = true, result = Wake::Signal;
    if (result != Wake::Signal) result = Wake::Woken;
  }
  return result;
}

}  // namespace ludorin::platform

#include "platform/process_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/unique_fd.h"

namespace ludorin::platform {

namespace {

// Field 22 of /proc/{pid}/stat, the start time in clock ticks since boot.
// The fields are counted after the last ')', as the program name before
// it may hold spaces and parentheses.
Result<std::uint64_t> start_ticks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return fail(os_error_text(ESRCH));
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return fail(os_error_text(EINVAL));
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // After the name: state (3), then up to starttime (22).
  for (int n = 3; n <= 22; ++n)
    if (!(fields >> field)) return fail(os_error_text(EINVAL));
  std::uint64_t ticks = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
  if (ec != std::errc() || end != field.data() + field.size()) return fail(os_error_text(EINVAL));
  return ticks;
}

void close_fd(void* fd) { ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(fd))); }

}  // namespace

Result<ProcessIdentity> process_identity(int pid) {
  auto ticks = start_ticks(pid);
  if (!ticks) return fail(ticks.error());
  return ProcessIdentity{pid, *ticks};
}

Result<ProcessIdentity> own_identity() { return process_identity(static_cast<int>(::getpid())); }

Result<std::optional<WatchedProcess>> watch_process(const ProcessIdentity& identity) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, identity.pid, 0));
  if (fd < 0) {
    if (errno == ESRCH) return std::optional<WatchedProcess>();
    return fail(os_error_text(errno));
  }
  WatchedProcess watched(std::shared_ptr<void>(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), close_fd));
  // The descriptor names whatever process had the id when it was opened.
  // Ours started before that and keeps its id until it is reaped, so if
  // the id still shows our start time now, the descriptor is ours.
  auto ticks = start_ticks(identity.pid);
  if (!ticks || *ticks != identity.started) return std::optional<WatchedProcess>();
  return std::optional<WatchedProcess>(std::move(watched));
}

Result<WaitEnd> wait_for_end(const WatchedProcess& process, std::chrono::milliseconds timeout,
                             std::stop_token stop) {
  const int pidfd = static_cast<int>(reinterpret_cast<std::intptr_t>(process.handle()));
  const UniqueFd woken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (woken.get() < 0) return fail(os_error_text(errno));
  const std::stop_callback wake(stop, [fd = woken.get()] {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  });
  pollfd fds[2] = {{pidfd, POLLIN, 0}, {woken.get(), POLLIN, 0}};
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const int n = ::poll(fds, 2, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // An end that came first is still an end.
    if (fds[0].revents != 0) return WaitEnd::Ended;
    if (fds[1].revents != 0) return WaitEnd::Stopped;
    if (n == 0) return WaitEnd::Timeout;
  }
}

Result<std::filesystem::path> own_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(os_error_text(ec));
  return path;
}

}  // namespace ludorin::platform

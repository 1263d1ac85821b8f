#include "platform/process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/posix/unique_fd.h"

extern char** environ;

namespace ludorin::platform {

namespace {

// The inherited environment with `additions` put in place of variables of
// the same name.
std::vector<std::string> build_environment(const std::map<std::string, std::string>& additions) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const auto eq = entry.find('=');
    const std::string name(entry.substr(0, eq));
    if (!additions.contains(name)) out.emplace_back(entry);
  }
  for (const auto& [name, value] : additions) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

Result<int> reap(const Process& process) {
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(process.pid(), &status, 0);
    if (r == process.pid()) break;
    if (r < 0 && errno == EINTR) continue;
    return fail(os_error_text(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return status;
}

}  // namespace

Result<Process> start_process(const ProcessRequest& request) {
  if (auto refused = check_no_nul(request); !refused) return fail(refused.error());
  // Absolute before the change of directory, so a relative program path
  // means what it meant to the caller.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(request.program, ec);
  std::string program = (ec ? request.program : absolute).string();
  std::vector<std::string> argv_strings;
  argv_strings.push_back(program);
  argv_strings.insert(argv_strings.end(), request.args.begin(), request.args.end());
  std::vector<std::string> env_strings = build_environment(request.env);
  auto argv = pointers(argv_strings);
  auto envp = pointers(env_strings);

  posix_spawn_file_actions_t actions;
  if (int err = posix_spawn_file_actions_init(&actions); err != 0) return fail(os_error_text(err));
  // Only standard input, output and error reach the child: descriptors this
  // process opened without close-on-exec (partial downloads, sockets) must
  // not stay open for as long as a game runs.
  if (int err = posix_spawn_file_actions_addclosefrom_np(&actions, 3); err != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return fail(os_error_text(err));
  }
  if (!request.workdir.empty()) {
    if (int err = posix_spawn_file_actions_addchdir_np(&actions, request.workdir.c_str()); err != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return fail(os_error_text(err));
    }
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and no blocked signals,
  // whatever this process set up for itself.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (request.own_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);

  // glibc reports failures of chdir and exec in the child back through the
  // return value, so a missing program is an error here, not a dead child.
  pid_t pid = -1;
  const int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return fail(os_error_text(err));
  return Process(pid);
}

Result<std::optional<int>> wait_for_process(const Process& process, std::stop_token stop) {
  // The pidfd turns readable when the process exits, the eventfd when a stop
  // is requested; one poll() sleeps on both. The child stays unreaped until
  // then, so its pid cannot be reused underneath the pidfd.
  // Through syscall(): glibc 2.36 declares pidfd_open without C linkage.
  const UniqueFd exited(static_cast<int>(::syscall(SYS_pidfd_open, process.pid(), 0)));
  if (exited.get() < 0) return fail(os_error_text(errno));
  // A pidfd also opens for processes that are not ours, whose exit this
  // process could never reap: ask the system whether it is our child.
  siginfo_t info{};
  if (::waitid(P_PIDFD, exited.get(), &info, WEXITED | WNOHANG | WNOWAIT) < 0) return fail(os_error_text(errno));
  const UniqueFd woken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (woken.get() < 0) return fail(os_error_text(errno));
  const std::stop_callback wake(stop, [fd = woken.get()] {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  });
  pollfd fds[2] = {{exited.get(), POLLIN, 0}, {woken.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // An exit that came first is still counted.
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) return std::nullopt;
  }
  auto status = reap(process);
  if (!status) return fail(status.error());
  return *status;
}

Result<int> wait_for_process(const Process& process) {
  auto status = wait_for_process(process, std::stop_token{});
  if (!status) return fail(status.error());
  return **status;
}

}  // namespace ludorin::platform

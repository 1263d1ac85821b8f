#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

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

}  // namespace

Result<Process> start_process(const ProcessRequest& request) {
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
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // glibc reports failures of chdir and exec in the child back through the
  // return value, so a missing program is an error here, not a dead child.
  pid_t pid = -1;
  const int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return fail(os_error_text(err));
  return Process(pid);
}

Result<int> wait_for_process(const Process& process) {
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

void start_detached(const ProcessRequest& request) {
  auto process = start_process(request);
  if (!process) return;
  std::thread([p = *process] { (void)wait_for_process(p); }).detach();
}

}  // namespace ludorin::platform

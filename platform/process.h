#pragma once
// Starting and waiting for other programs. The program and each argument are
// handed to the system separately; nothing goes through a shell.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace ludorin::platform {

struct ProcessRequest {
  std::filesystem::path program;  // run as given, no PATH search
  std::vector<std::string> args;  // after the program name, one argument each
  // Added to the inherited environment; an entry replaces a variable of the
  // same name.
  std::map<std::string, std::string> env;
  std::filesystem::path workdir;  // empty: the current directory
  // In a session (Windows: a process group) of its own, so that signals
  // meant for the starter's terminal (Ctrl-C, a closed terminal) miss it.
  bool own_session = false;
  bool operator==(const ProcessRequest&) const = default;
};

// A started child process. Dropping the handle neither waits for nor ends
// the process.
class Process {
 public:
  // `handle` is the system's handle of the process where waiting needs one
  // (Windows), closed with the last copy; Linux waits by the id alone.
  explicit Process(int pid, std::shared_ptr<void> handle = nullptr) : pid_(pid), handle_(std::move(handle)) {}
  int pid() const { return pid_; }
  void* handle() const { return handle_.get(); }

 private:
  int pid_;
  std::shared_ptr<void> handle_;
};

// Starts the process with standard input, output and error inherited. The
// error is the system's description of why it could not start (a missing
// program, a missing working directory, no permission, ...). A NUL byte in
// the program, an argument, the environment or the working directory is
// refused: the system would cut the text there.
Result<Process> start_process(const ProcessRequest& request);

// The refusal above: names the first text that holds a NUL byte.
Status check_no_nul(const ProcessRequest& request);

// Waits without a time limit until the process exits and reaps it; the exit
// status. Nullopt when `stop` was requested first: the process then runs on
// and is not reaped. An error when waiting failed.
Result<std::optional<int>> wait_for_process(const Process& process, std::stop_token stop);
// The same without a way to give up.
Result<int> wait_for_process(const Process& process);

}  // namespace ludorin::platform

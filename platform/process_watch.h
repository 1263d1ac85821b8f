#pragma once
// Watching a process that need not be a child of this one (a game started
// by a window that has since gone, or the watcher of such a game). A
// process is named by its id and the moment the system started it, so a
// recycled id is never taken for it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

#include "platform/error.h"

namespace ludorin::platform {

struct ProcessIdentity {
  int pid = 0;
  // The system's start time of the process, in its own units (clock ticks
  // since boot on Linux, a FILETIME on Windows): only compared.
  std::uint64_t started = 0;
  bool operator==(const ProcessIdentity&) const = default;
};

// The identity of the running (or ended but not yet reaped) process `pid`.
Result<ProcessIdentity> process_identity(int pid);
// This process's own.
Result<ProcessIdentity> own_identity();

class WatchedProcess {
 public:
  explicit WatchedProcess(std::shared_ptr<void> handle) : handle_(std::move(handle)) {}
  void* handle() const { return handle_.get(); }

 private:
  std::shared_ptr<void> handle_;  // pidfd on Linux, process handle on Windows
};

// Opens the process for waiting; nullopt when no process with this identity
// exists any more (it ended, and its id may be another's by now).
Result<std::optional<WatchedProcess>> watch_process(const ProcessIdentity& identity);

enum class WaitEnd { Ended, Timeout, Stopped };
// Waits until the process ends, `timeout` passes or `stop` is requested.
Result<WaitEnd> wait_for_end(const WatchedProcess& process, std::chrono::milliseconds timeout,
                             std::stop_token stop = {});

// The file of the running program itself.
Result<std::filesystem::path> own_executable();

}  // namespace ludorin::platform

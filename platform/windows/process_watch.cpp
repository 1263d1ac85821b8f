/*
 * Identifies a process by its id together with its creation time, since Windows reuses ids, and
 * waits for such a process to end. An identity from process_identity later goes to watch_process,
 * which opens the id again and compares creation times; the handle it keeps is what wait_for_end
 * blocks on. own_executable stands apart and finds the running program's path.
 */
#include "platform/process_watch.h"

#include <windows.h>

#include <string>

#include "platform/windows/system_error.h"
#include "platform/windows/unique_handle.h"

namespace ludorin::platform {

namespace {

// Joins the two 32-bit halves of the FILETIME: high 1 and low 5 give 4294967301. Zero means that
// the query failed.
std::uint64_t creation_time(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

Result<ProcessIdentity> process_identity(int pid) {
  const UniqueWinHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return fail_last_error();
  const std::uint64_t started = creation_time(process.get());
  if (started == 0) return fail_last_error();
  return ProcessIdentity{pid, started};
}

Result<ProcessIdentity> own_identity() { return process_identity(static_cast<int>(::GetCurrentProcessId())); }

Result<std::optional<WatchedProcess>> watch_process(const ProcessIdentity& identity) {
  // A handle keeps the process object, and with it its id, from going: if
  // the creation time matches now, it is ours for as long as it is held.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                 static_cast<DWORD>(identity.pid));
  if (process == nullptr) {
    if (::GetLastError() == ERROR_INVALID_PARAMETER) return std::optional<WatchedProcess>();  // no such id
    return fail_last_error();
  }
  // The shared pointer owns the handle from here on, so the early return below closes it too.
  WatchedProcess watched(std::shared_ptr<void>(process, ::CloseHandle));
  // A reused id shows another creation time: the recorded process has ended, which is an empty
  // result and not an error.
  if (creation_time(process) != identity.started) return std::optional<WatchedProcess>();
  return std::optional<WatchedProcess>(std::move(watched));
}

Result<WaitEnd> wait_for_end(const WatchedProcess& process, std::chrono::milliseconds timeout,
                             std::stop_token stop) {
  const UniqueWinHandle woken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!woken.valid()) return fail_last_error();
  // If a stop was already requested, the callback runs right here and the wait returns at once.
  // Being declared after `woken`, it is destroyed first, and its destructor waits for a callback
  // running on another thread, so SetEvent never gets a closed handle.
  const std::stop_callback wake(stop, [event = woken.get()] { ::SetEvent(event); });
  // The order matters: with both signalled the wait reports the lower index, so an ended process
  // wins over a stop.
  const HANDLE waited[2] = {process.handle(), woken.get()};
  switch (::WaitForMultipleObjects(2, waited, FALSE, static_cast<DWORD>(timeout.count()))) {
    case WAIT_OBJECT_0: return WaitEnd::Ended;
    case WAIT_OBJECT_0 + 1: return WaitEnd::Stopped;
    case WAIT_TIMEOUT: return WaitEnd::Timeout;
    default: return fail_last_error();
  }
}

Result<std::filesystem::path> own_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return fail_last_error();
    // A path that does not fit is cut and n equals the buffer size, so only a smaller n is a
    // complete path. The tries go 260, 520, 1040 and so on.
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace ludorin::platform

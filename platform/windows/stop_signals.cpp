#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>

namespace ludorin::platform {

namespace {

// The handler runs on a thread of the system's and reaches nothing but
// globals: the signal event of the one live StopSignals.
std::atomic<HANDLE> g_signal_event{nullptr};
std::atomic<bool> g_taken{false};

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second one goes to the next handler, the system's, which ends the
  // process.
  if (g_taken.exchange(true)) return FALSE;
  const HANDLE signal = g_signal_event.load();
  if (signal == nullptr) return FALSE;
  ::SetEvent(signal);
  return TRUE;
}

HANDLE event_of(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

StopSignals::StopSignals() {
  // Manual reset: a signal stays visible until a wait has seen it.
  const HANDLE signal = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (signal == nullptr || wake == nullptr) {
    if (signal != nullptr) ::CloseHandle(signal);
    if (wake != nullptr) ::CloseHandle(wake);
    return;
  }
  handles_[0] = reinterpret_cast<NativeHandle>(signal);
  handles_[1] = reinterpret_cast<NativeHandle>(wake);
  g_taken.store(false);
  g_signal_event.store(signal);
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopSignals::~StopSignals() {
  if (handles_[0] == kNoHandle) return;
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  g_signal_event.store(nullptr);
  ::CloseHandle(event_of(handles_[0]));
  ::CloseHandle(event_of(handles_[1]));
}

void StopSignals::wake() {
  if (handles_[1] != kNoHandle) ::SetEvent(event_of(handles_[1]));
}

StopSignals::Wake StopSignals::wait(std::chrono::milliseconds timeout) {
  if (handles_[0] == kNoHandle) return Wake::Timeout;
  const HANDLE events[2] = {event_of(handles_[0]), event_of(handles_[1])};
  const auto ms = timeout.count() < 0 ? 0 : timeout.count();
  const DWORD limit = ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
  ::WaitForMultipleObjects(2, events, FALSE, limit);
  // Both events are read and cleared: several wakes since the last wait are
  // one wake, and a signal wins over a wake.
  Wake result = Wake::Timeout;
  if (::WaitForSingleObject(events[1], 0) == WAIT_OBJECT_0) {
    ::ResetEvent(events[1]);
    result = Wake::Woken;
  }
  if (::WaitForSingleObject(events[0], 0) == WAIT_OBJECT_0) {
    ::ResetEvent(events[0]);
    stopped_ = true;
    result = Wake::Signal;
  }
  return result;
}

}  // namespace ludorin::platform

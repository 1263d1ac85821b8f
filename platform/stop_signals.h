#pragma once
// Ctrl-C and SIGTERM (on Windows Ctrl-C and Ctrl-Break) for a command-line
// program that wants to stop in order: while a StopSignals lives, each
// signal only wakes what the main thread waits on (a byte in a pipe, an
// event), so the handler does nothing unsafe. Only the first signal is
// taken, so a second Ctrl-C ends the process the usual way.

#include <chrono>

#include "platform/native_handle.h"

namespace ludorin::platform {

class StopSignals {
 public:
  enum class Wake { Signal, Woken, Timeout };

  // Installs the handlers; at most one object at a time.
  StopSignals();
  // Puts back what was installed before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Ends a wait early; callable from any thread.
  void wake();
  // Blocks until a signal arrives, wake() is called or the timeout passes.
  // A signal or wake that came before the call ends it at once.
  Wake wait(std::chrono::milliseconds timeout);
  // A signal arrived at some point in this object's life.
  bool stop_requested() const { return stopped_; }

 private:
  // Linux: the read and the write end of the wake-up pipe. Windows: the
  // event a signal sets and the one wake() sets.
  NativeHandle handles_[2] = {kNoHandle, kNoHandle};
  bool stopped_ = false;
};

}  // namespace ludorin::platform

#pragma once
// Ctrl-C and SIGTERM for a command-line program that wants to stop in order:
// while a StopSignals lives, each signal only writes a byte to a pipe that
// the main thread waits on, so the handler does nothing unsafe. The handler
// is reset on delivery, so a second Ctrl-C ends the process the usual way.

#include <chrono>

#include "platform/posix/unique_fd.h"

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
  struct Pipe {
    int read, write;
  };
  static Pipe make_pipe();
  explicit StopSignals(Pipe pipe);

  UniqueFd wake_read_;
  UniqueFd wake_write_;
  bool stopped_ = false;
};

}  // namespace ludorin::platform

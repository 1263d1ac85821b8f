#pragma once
// When the window draws its next frame: at once, or no later than a given
// moment. Requests may come from any thread; the frame loop reads the
// deadline before it goes to sleep.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "core/clock.h"

namespace ludorin {

class RepaintScheduler {
 public:
  // `wake` makes the sleeping frame loop run (safe from any thread). The
  // thread that creates the scheduler is taken to be the frame loop's.
  RepaintScheduler(std::function<void()> wake, const Clock& clock);

  // A frame soon.
  void now() const { wake_(); }
  // A frame no later than `delay` from now. From another thread this wakes
  // the loop so it can shorten its sleep; from the loop's own thread the
  // deadline is simply read before the next sleep.
  void within(std::chrono::steady_clock::duration delay);
  // The earliest requested moment, cleared by reading; nullopt: sleep
  // until input or a wake-up.
  std::optional<std::chrono::steady_clock::time_point> take_deadline();

 private:
  static constexpr std::int64_t kNone = INT64_MAX;
  std::function<void()> wake_;
  const Clock& clock_;
  std::thread::id loop_thread_;
  std::atomic<std::int64_t> deadline_{kNone};  // steady clock, nanoseconds
};

}  // namespace ludorin

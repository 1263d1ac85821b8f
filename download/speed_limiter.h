#pragma once
// The one token bucket that all transfers share, so that a speed limit
// holds for their sum.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/clock.h"

namespace ludorin {

// Lets the calling thread wait; tests move a hand-coded clock instead.
using Sleeper = std::function<void(std::chrono::nanoseconds)>;

// The largest read a transfer makes at a limit of `limit` bytes per second
// (0: none): an eighth of a second's worth, between 4 KiB and 64 KiB.
std::size_t read_size(std::uint64_t limit);

class SpeedLimiter {
 public:
  // Starts empty, its last refill now. A null sleeper sleeps for real.
  SpeedLimiter(const Clock& clock, Sleeper sleep = {});

  // Returns once `n` bytes may pass at the limit, which is read anew on
  // every round; returns at once, taking nothing, when the limit is 0 or
  // `keep_waiting` turns false. Idle capacity accumulates for one second,
  // but the bucket always holds at least `n`, so that a read larger than a
  // second's worth (at limits below 4 KiB/s) still passes, on average at
  // the limit.
  void grant(std::size_t n, const std::atomic<std::uint64_t>& limit, const std::function<bool()>& keep_waiting);

 private:
  const Clock& clock_;
  Sleeper sleep_;
  std::mutex mutex_;
  double tokens_ = 0;
  std::chrono::steady_clock::time_point last_refill_;
};

}  // namespace ludorin

#pragma once
#include <chrono>
#include <mutex>

#include "core/clock.h"

namespace ludorin::test {

// A clock that only moves when the test moves it. Background jobs read it
// while the test moves it, so every access takes the lock.
class FakeClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall() const override {
    std::lock_guard lock(mutex_);
    return wall_;
  }
  std::chrono::steady_clock::time_point mono() const override {
    std::lock_guard lock(mutex_);
    return mono_;
  }
  void advance(std::chrono::nanoseconds d) {
    std::lock_guard lock(mutex_);
    wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    mono_ += d;
  }
  // Moves only the monotonic clock, backwards too.
  void shift_mono(std::chrono::nanoseconds d) {
    std::lock_guard lock(mutex_);
    mono_ += d;
  }

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point wall_{std::chrono::seconds(1'700'000'000)};
  std::chrono::steady_clock::time_point mono_{std::chrono::hours(1000)};
};

}  // namespace ludorin::test

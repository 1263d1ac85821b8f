#pragma once
#include <chrono>

#include "core/clock.h"

namespace ludorin::test {

// A clock that only moves when the test moves it.
class FakeClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall_now{std::chrono::seconds(1'700'000'000)};
  std::chrono::steady_clock::time_point mono_now{std::chrono::hours(1000)};

  std::chrono::system_clock::time_point wall() const override { return wall_now; }
  std::chrono::steady_clock::time_point mono() const override { return mono_now; }
  void advance(std::chrono::nanoseconds d) {
    wall_now += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    mono_now += d;
  }
};

}  // namespace ludorin::test

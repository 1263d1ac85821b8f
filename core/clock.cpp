/*
 * Turns wall-clock readings into whole Unix seconds and hands out one shared real clock, a
 * function-local static built on first use.
 */
#include "core/clock.h"

namespace ludorin {

std::uint64_t unix_seconds(std::chrono::system_clock::time_point t) {
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  // A negative count would wrap to a huge number in the unsigned result.
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

std::uint64_t Clock::unix_seconds() const { return ludorin::unix_seconds(wall()); }

std::chrono::system_clock::time_point SystemClock::wall() const {
  return std::chrono::system_clock::now();
}
std::chrono::steady_clock::time_point SystemClock::mono() const {
  return std::chrono::steady_clock::now();
}

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace ludorin

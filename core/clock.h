#pragma once
// The clocks the program reads, behind one interface so that tests can hand
// code a clock they control instead of sleeping.

#include <chrono>
#include <cstdint>

namespace ludorin {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point wall() const = 0;
  virtual std::chrono::steady_clock::time_point mono() const = 0;

  // Whole seconds since 1970-01-01 00:00 UTC; 0 when the clock is earlier.
  std::uint64_t unix_seconds() const;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wall() const override;
  std::chrono::steady_clock::time_point mono() const override;
};

// The process-wide real clock.
const Clock& system_clock();

// Whole seconds since 1970 of a wall-clock time; 0 before 1970.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point t);

}  // namespace ludorin

/*
 * Turns sizes, durations, ages and counts into short German display text. Both format_size
 * overloads show values below 1024 as plain bytes and pass larger ones to scaled, which picks the
 * unit and lets fixed round to one decimal. Durations and ages use integer division instead, so
 * they round down.
 */
#include "core/format.h"

#include <fmt/format.h>

#include <cstdio>
#include <iterator>

#include "core/clock.h"

namespace ludorin {

namespace {

// printf's rounding (nearest, ties to even) is the rule the sizes follow.
std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string scaled(double value) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  std::size_t unit = 0;
  value /= 1024.0;
  // 1536 bytes become 1.5 and stay in KB; 1048576 become 1024 KB and then 1.0 MB. The second
  // condition keeps the index inside kUnits, so huge values stay in TB.
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return fixed(value, 1) + " " + kUnits[unit];
}

}  // namespace

std::string format_size(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  return scaled(static_cast<double>(bytes));
}

std::string format_size(double bytes) {
  if (bytes < 1024.0) return fixed(bytes, 0) + " B";
  return scaled(bytes);
}

std::string format_duration(std::uint64_t s) {
  const std::uint64_t h = s / 3600;
  const std::uint64_t m = (s / 60) % 60;
  const std::uint64_t r = s % 60;
  // 3725 seconds give h = 1, m = 2, r = 5 and read "1 Std. 2 Min."; from one hour on the seconds
  // are dropped.
  if (s >= 3600) return fmt::format("{} Std. {} Min.", h, m);
  if (m != 0) return fmt::format("{} Min. {} Sek.", m, r);
  return fmt::format("{} Sek.", r);
}

std::string format_relative_time(std::uint64_t t, std::uint64_t now) {
  if (t == 0) return "nie";
  // A `t` later than `now` counts as age 0, since the unsigned subtraction would otherwise wrap to
  // a huge age.
  const std::uint64_t age = now > t ? now - t : 0;
  if (age < 60) return "gerade eben";
  if (age < 3600) return fmt::format("vor {} Min.", age / 60);
  if (age < 86400) return fmt::format("vor {} Std.", age / 3600);
  return fmt::format("vor {} Tagen", age / 86400);
}

std::string format_relative_time(std::uint64_t t) {
  return format_relative_time(t, system_clock().unix_seconds());
}

std::string format_count(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace ludorin

#pragma once
// The only rules for showing sizes, speeds, durations and points in time.

#include <cstdint>
#include <string>
#include <string_view>

namespace ludorin {

std::string format_size(std::uint64_t bytes);
std::string format_size(double bytes);
std::string format_duration(std::uint64_t seconds);
// `t` and `now` in whole seconds since 1970; t = 0 means never.
std::string format_relative_time(std::uint64_t t, std::uint64_t now);
// Reads the system clock.
std::string format_relative_time(std::uint64_t t);
// A count with its noun: "1 Objekt", "0 Objekte", "3 Objekte".
std::string format_count(std::uint64_t n, std::string_view one, std::string_view many);

}  // namespace ludorin

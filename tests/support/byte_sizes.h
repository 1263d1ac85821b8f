#pragma once
// Binary size units for the figures tests feed in.

#include <cstdint>

namespace ludorin::test {

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * KiB;
inline constexpr std::uint64_t GiB = 1024 * MiB;

}  // namespace ludorin::test

#pragma once
#include <cstdint>

namespace ludorin {

// A colour in view data, as red, green, blue.
struct Rgb {
  std::uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kNoticeErrorColour{255, 128, 128};
inline constexpr Rgb kNoticeInfoColour{144, 238, 144};
inline constexpr Rgb kWhite{255, 255, 255};

}  // namespace ludorin

#pragma once
// The numeric order of version texts: "1.10" after "1.9", "1.2" equal to
// "1.2.0". Letters never count, so "1.2.0-beta" equals "1.2.0".

#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ludorin {

// Leading small "v"s dropped, split at ".", "-" and "+"; each piece is its
// leading decimal digits, 0 when it has none or they overflow 64 bits.
std::vector<std::uint64_t> version_parts(std::string_view version);

// Position by position, a missing one counting as 0.
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

}  // namespace ludorin

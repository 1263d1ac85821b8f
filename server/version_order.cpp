/*
 * Turns each version text into a list of numbers and compares the lists from the left, where the
 * first difference decides.
 */
#include "server/version_order.h"

#include <algorithm>
#include <charconv>

namespace ludorin {

namespace {

std::uint64_t leading_number(std::string_view piece) {
  std::size_t digits = 0;
  while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') ++digits;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + digits, value);
  // from_chars fails on an empty range as well as on overflow, so this one test covers both.
  return ec == std::errc() ? value : 0;
}

}  // namespace

std::vector<std::uint64_t> version_parts(std::string_view version) {
  while (version.starts_with('v')) version.remove_prefix(1);
  std::vector<std::uint64_t> parts;
  for (;;) {
    // "v1.2.0-beta" gives 1, 2, 0, 0, the last from "beta". An empty text still gives one part, 0.
    const std::size_t cut = version.find_first_of(".-+");
    parts.push_back(leading_number(version.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    version.remove_prefix(cut + 1);
  }
  return parts;
}

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
  const auto pa = version_parts(a);
  const auto pb = version_parts(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // "1.2" against "1.2.1" compares 0 with 1 at the third position and is less.
    const std::uint64_t x = i < pa.size() ? pa[i] : 0;
    const std::uint64_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

}  // namespace ludorin

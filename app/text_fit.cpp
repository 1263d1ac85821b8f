#include "app/text_fit.h"

#include <vector>

namespace ludorin {

namespace {

constexpr std::string_view kEllipsis = "…";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string fit_with_ellipsis(std::string_view text, float max_width, const TextWidth& width) {
  if (width(text) <= max_width) return std::string(text);
  // Cut points between characters; the widest prefix that fits is found by
  // bisection, so a long name costs a few measurements, not one per byte.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!is_continuation(text[i])) cuts.push_back(i);
  auto fits = [&](std::size_t cut) {
    return width(std::string(text.substr(0, cut)) + std::string(kEllipsis)) <= max_width;
  };
  std::size_t low = 0, high = cuts.size();  // cuts[0, low) fit; cuts[high, …) do not
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (fits(cuts[mid])) low = mid + 1;
    else high = mid;
  }
  if (low == 0) return std::string(kEllipsis);
  return std::string(text.substr(0, cuts[low - 1])) + std::string(kEllipsis);
}

}  // namespace ludorin

#include "app/text_fit.h"

#include <algorithm>
#include <vector>

namespace ludorin {

namespace {

constexpr std::string_view kEllipsis = "…";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the longest prefix of `text`, cut between whole characters,
// that fits `max_width` with `suffix` appended; 0 when not one character does.
std::size_t fitting_prefix(std::string_view text, float max_width, std::string_view suffix, const TextWidth& width) {
  // Cut points between characters; the widest prefix that fits is found by
  // bisection, so a long name costs a few measurements, not one per byte.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!is_continuation(text[i])) cuts.push_back(i);
  cuts.push_back(text.size());
  auto fits = [&](std::size_t cut) {
    return width(std::string(text.substr(0, cut)) + std::string(suffix)) <= max_width;
  };
  std::size_t low = 0, high = cuts.size();  // cuts[0, low) fit; cuts[high, …) do not
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (fits(cuts[mid])) low = mid + 1;
    else high = mid;
  }
  return low == 0 ? 0 : cuts[low - 1];
}

std::string_view skip_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace

std::string fit_with_ellipsis(std::string_view text, float max_width, const TextWidth& width) {
  if (width(text) <= max_width) return std::string(text);
  return std::string(text.substr(0, fitting_prefix(text, max_width, kEllipsis, width))) + std::string(kEllipsis);
}

std::vector<std::string> wrap_lines(std::string_view text, float max_width, std::size_t max_lines,
                                    const TextWidth& width) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty() && lines.size() < max_lines) {
    if (lines.size() + 1 == max_lines || width(rest) <= max_width) {
      lines.push_back(fit_with_ellipsis(rest, max_width, width));
      break;
    }
    // The last space before which the line still fits.
    std::size_t cut = 0;
    for (std::size_t space = rest.find(' ', 1); space != std::string_view::npos; space = rest.find(' ', space + 1)) {
      if (width(rest.substr(0, space)) > max_width) break;
      cut = space;
    }
    // A word wider than the line is cut between its characters.
    if (cut == 0) cut = std::max<std::size_t>(1, fitting_prefix(rest, max_width, "", width));
    lines.emplace_back(rest.substr(0, cut));
    rest = skip_spaces(rest.substr(cut));
  }
  return lines;
}

}  // namespace ludorin

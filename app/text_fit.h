#pragma once
// Cutting a text to a width, for names too long for their place.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ludorin {

// How wide a text is drawn; the drawing side hands in the font's measure.
using TextWidth = std::function<float(std::string_view)>;

// `text` itself when it fits `max_width`, otherwise its longest prefix that
// still fits with "…" appended (cut between whole UTF-8 characters). Just
// "…" when not even one character fits.
std::string fit_with_ellipsis(std::string_view text, float max_width, const TextWidth& width);

// `text` in lines of at most `max_width`, broken at spaces (a word wider
// than a line between its characters), at most `max_lines` of them: the
// last line of a text that goes on ends with "…".
std::vector<std::string> wrap_lines(std::string_view text, float max_width, std::size_t max_lines,
                                    const TextWidth& width);

}  // namespace ludorin

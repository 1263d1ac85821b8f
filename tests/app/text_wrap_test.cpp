// Long notices wrap: at most three lines, cut with "…" beyond them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_view.h"
#include "app/text_fit.h"

namespace ludorin {
namespace {

// One unit per character, so the widths are easy to read.
float chars(std::string_view s) {
  float n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;
  return n;
}

TEST(WrapLines, BreaksAtSpacesAndCutsTheLastLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    float width;
    std::size_t max_lines;
    Lines expected;
  };
  const Case cases[] = {
      {"kurz", 10, 3, {"kurz"}},
      {"", 10, 3, {}},
      {"eins zwei drei", 9, 3, {"eins zwei", "drei"}},
      {"eins zwei drei", 4, 3, {"eins", "zwei", "drei"}},
      {"eins zwei drei vier", 4, 3, {"eins", "zwei", "dre…"}},  // the last line says it goes on
      {"eins  zwei", 4, 3, {"eins", "zwei"}},                    // spaces at a break are dropped
      {"Übertragungsfehler", 6, 3, {"Übertr", "agungs", "fehler"}},  // a word wider than a line
      {"Übertragungsfehler!", 6, 3, {"Übertr", "agungs", "fehle…"}},
      {"a b", 0.5f, 2, {"a", "…"}},  // not even one character fits: one anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(wrap_lines(c.text, c.width, c.max_lines, chars), c.expected);
  }
}

// Typed numbers come into a field's range from both sides: a typed -1 is
// the smallest value, not the largest.
TEST(NumberFieldClamp, TypedValuesComeIntoRangeFromEitherSide) {
  struct Case {
    const NumberField* field;
    std::int64_t typed;
    std::uint64_t stored;
  };
  const Case cases[] = {
      {&kSpeedLimitField, -1, 0},         {&kSpeedLimitField, 0, 0},
      {&kSpeedLimitField, 2048, 2048},    {&kSpeedLimitField, 10'000'001, 10'000'000},
      {&kParallelField, -3, 1},           {&kParallelField, 0, 1},
      {&kParallelField, 9, 8},            {&kScanDepthField, -2, 1},
      {&kScanDepthField, 4, 4},           {&kScanDepthField, INT64_MIN, 1},
      {&kStaleReleaseField, -1, 0},       {&kStaleReleaseField, 0, 0},
      {&kStaleReleaseField, 30, 30},      {&kStaleReleaseField, 3651, 3650},
      {&kConnectionsField, 0, 1},         {&kConnectionsField, 8, 8},
      {&kConnectionsField, 32, 32},       {&kConnectionsField, 33, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field->label) + " " + std::to_string(c.typed));
    EXPECT_EQ(c.field->clamp(c.typed), c.stored);
  }
  // A stored value is shown as it is, also one beyond the field's type.
  EXPECT_EQ(NumberField::shown(20'000'000), 20'000'000);
  EXPECT_EQ(NumberField::shown(UINT64_MAX), INT64_MAX);
}

}  // namespace
}  // namespace ludorin

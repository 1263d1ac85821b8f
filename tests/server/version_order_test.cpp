/*
 * Pins how version texts are split into numbers by version_parts and ordered by compare_versions.
 * Parts are separated by ".", "-" and "+", and a shorter list is treated as if filled up with
 * zeros.
 */
#include "server/version_order.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

TEST(VersionOrder, ComparesNumberByNumber) {
  using O = std::strong_ordering;
  struct Case {
    const char* a;
    const char* b;
    O expected;
  };
  // A part counts by its leading digits, or as 0 without any: "rc2" gives 0, "3abc" gives 3. Only
  // a lower-case v is stripped, so "V2" becomes 0 and sorts below 1.
  const Case cases[] = {
      {"1.2", "1.2.0", O::equal},
      {"v2.0", "1.9.9", O::greater},
      {"vvv2", "2", O::equal},
      {"1.10", "1.9", O::greater},
      {"1.2.0-beta", "1.2.0", O::equal},
      {"1.2.0-rc2", "1.2.0", O::equal},
      {"1.2.0-2", "1.2.0", O::greater},
      {"1.2.0+7", "1.2.0-7", O::equal},
      {"V2", "1", O::less},
      {"", "0.0", O::equal},
      {"", "0.1", O::less},
      {"3abc.1", "3.1", O::equal},
      // Digits that overflow 64 bits count as 0; the largest value still counts.
      {"18446744073709551616", "0", O::equal},
      {"18446744073709551615", "18446744073709551614", O::greater},
      {"1..2", "1.0.2", O::equal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " <=> " + c.b);
    EXPECT_EQ(compare_versions(c.a, c.b), c.expected);
    // Putting 0 on the left of <=> reverses an ordering, so this demands the mirrored answer for
    // swapped arguments.
    EXPECT_EQ(compare_versions(c.b, c.a), 0 <=> (compare_versions(c.a, c.b) <=> 0));
  }
}

TEST(VersionOrder, PartsKeepEveryPiece) {
  // "rc3" stays as a 0 in its place; dropping it would move the 4 one position forward.
  EXPECT_EQ(version_parts("v1.2-rc3+4"), (std::vector<std::uint64_t>{1, 2, 0, 4}));
  EXPECT_EQ(version_parts(""), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(version_parts("1."), (std::vector<std::uint64_t>{1, 0}));
}

}  // namespace
}  // namespace ludorin

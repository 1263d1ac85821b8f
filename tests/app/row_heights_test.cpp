/*
 * Checks the bookkeeping that tells a long list which rows overlap the view when a row's height is
 * known only once it has been drawn. fit() sets the row count, the width and an estimated height,
 * learn() replaces the estimate of one row, and total() and visible() add up the mix.
 */
#include "app/row_heights.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

// Rows 0..4 of heights 10, 20, 30, 40, 50: starts 0, 10, 30, 60, 100; end 150.
RowHeights five_rows() {
  RowHeights h;
  h.fit(5, 300.0f, 10.0f);
  // learn() comes after fit(), which sets the number of rows and their estimates.
  for (std::size_t i = 0; i < 5; ++i) h.learn(i, 10.0f * static_cast<float>(i + 1));
  return h;
}

TEST(RowHeights, VisibleSpanCoversEveryRowThatOverlapsTheView) {
  struct Case {
    float top, bottom;
    std::size_t first, end;
    float offset;
  } cases[] = {
      {0, 5, 0, 1, 0},          // inside the first row
      {0, 10, 0, 1, 0},         // a row starting at the bottom edge is not in view
      {10, 30, 1, 2, 10},       // exactly one row
      {9.5f, 30.5f, 0, 3, 0},   // touching three
      {65, 200, 3, 5, 60},      // past the end
      {150, 400, 5, 5, 150},    // below the list: nothing
  };
  // For the view 65..200, row 3 starts at 60 and ends at 100, so the span is 3 to 5, end excluded,
  // with offset 60.
  const RowHeights h = five_rows();
  EXPECT_EQ(h.total(), 150.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom);
    const RowHeights::Span s = h.visible(c.top, c.bottom);
    EXPECT_EQ(s.first, c.first);
    EXPECT_EQ(s.end, c.end);
    EXPECT_EQ(s.offset, c.offset);
  }
}

TEST(RowHeights, UnknownRowsCountWithTheEstimateUntilDrawn) {
  RowHeights h;
  h.fit(1000, 300.0f, 20.0f);
  EXPECT_EQ(h.total(), 20000.0f);
  EXPECT_TRUE(h.learn(0, 50.0f)) << "the rows below moved";
  EXPECT_FALSE(h.learn(0, 50.0f)) << "the same height again moves nothing";
  EXPECT_FALSE(h.learn(1, 20.0f)) << "as estimated";
  // 20000 - 20 + 50: the learnt height replaces the estimate.
  EXPECT_EQ(h.total(), 20030.0f);
  // Row 0 now ends at 50, where the view begins, so it is out.
  EXPECT_EQ(h.visible(50, 60).first, 1u);
}

TEST(RowHeights, ANewCountOrWidthForgetsTheLearntHeights) {
  RowHeights h = five_rows();
  h.fit(5, 300.0f, 10.0f);
  EXPECT_EQ(h.total(), 150.0f) << "nothing changed";
  h.fit(5, 200.0f, 10.0f);
  EXPECT_EQ(h.total(), 50.0f) << "a new width wraps differently";
  h = five_rows();
  h.fit(6, 300.0f, 10.0f);
  EXPECT_EQ(h.total(), 60.0f);
  EXPECT_EQ(RowHeights{}.visible(0, 100).end, 0u);
}

}  // namespace
}  // namespace ludorin

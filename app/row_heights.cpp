/*
 * Turns row heights into running start offsets and finds the rows in view by binary search. A
 * changed height only marks the offsets stale; the next query sums them again, so many heights
 * learnt in one frame cost a single pass.
 */
#include "app/row_heights.h"

#include <algorithm>

namespace ludorin {

void RowHeights::fit(std::size_t count, float width, float estimate) {
  if (count == heights_.size() && width == width_ && estimate == estimate_) return;
  heights_.assign(count, estimate);
  width_ = width;
  estimate_ = estimate;
  summed_ = false;
}

bool RowHeights::learn(std::size_t row, float height) {
  if (row >= heights_.size() || heights_[row] == height) return false;
  heights_[row] = height;
  summed_ = false;
  return true;
}

void RowHeights::sum() const {
  if (summed_) return;
  starts_.resize(heights_.size() + 1);
  float y = 0.0f;
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    starts_[i] = y;
    y += heights_[i];
  }
  starts_[heights_.size()] = y;
  summed_ = true;
}

float RowHeights::total() const {
  sum();
  return starts_.back();
}

RowHeights::Span RowHeights::visible(float top, float bottom) const {
  sum();
  const std::size_t n = heights_.size();
  if (n == 0 || bottom <= top) return {};
  // The first row that ends below `top`, and the first that starts at or below `bottom`.
  const auto ends = starts_.begin() + 1;
  // With heights 10, 20, 30 the starts are 0, 10, 30, 60. For top 10 and bottom 30, `first` is 1
  // because row 0 ends exactly at 10, and `end` is 2 because row 2 only starts at 30.
  const std::size_t first = static_cast<std::size_t>(std::upper_bound(ends, starts_.end(), top) - ends);
  if (first >= n) return {n, n, starts_[n]};
  const std::size_t end =
      static_cast<std::size_t>(std::lower_bound(starts_.begin() + static_cast<std::ptrdiff_t>(first), starts_.end() - 1, bottom) -
                               starts_.begin());
  // A stretch wholly above the list, such as -20 to -5, finds `end` = 0; the max still yields row
  // 0.
  return {first, std::max(end, first + 1), starts_[first]};
}

}  // namespace ludorin

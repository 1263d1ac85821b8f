#pragma once
// Which rows of a long list of rows of varying heights are in view, so a
// frame draws only those. A row's height is learnt when it is drawn; a row
// not drawn yet counts with the estimate, so the scroll range grows or
// shrinks a little as rows come into view for the first time.

#include <cstddef>
#include <vector>

namespace ludorin {

class RowHeights {
 public:
  // The rows that overlap a stretch of the list, and where the first starts.
  struct Span {
    std::size_t first = 0;
    std::size_t end = 0;  // one past the last
    float offset = 0.0f;  // of `first` from the top of the list
  };

  // Starts over when the count, the width or the estimate differs from the
  // last call: every height is unknown again. Cheap when nothing changed.
  void fit(std::size_t count, float width, float estimate);
  // Forgets every height: the rows were rebuilt.
  void clear() { heights_.clear(); }
  std::size_t size() const { return heights_.size(); }

  // A drawn row's height. Returns whether it differs from what was assumed
  // for it: the rows below moved, and one more frame shows them in place.
  bool learn(std::size_t row, float height);
  Span visible(float top, float bottom) const;
  float total() const;

 private:
  void sum() const;

  std::vector<float> heights_;
  float width_ = -1.0f;
  float estimate_ = 0.0f;
  // Where each row starts, and the end of the last; summed again after a
  // height changed.
  mutable std::vector<float> starts_;
  mutable bool summed_ = false;
};

}  // namespace ludorin

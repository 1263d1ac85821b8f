#pragma once
// After a click that changed what lies under the pointer (the tab switched,
// a row went away), the rest of a double click must not land on whatever is
// there now: a press that begins within the double-click time is held back
// from the widgets until its release.

#include <chrono>
#include <optional>

namespace ludorin {

class ClickGuard {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Holds back the next press that begins before now + window.
  void arm(TimePoint now, std::chrono::steady_clock::duration window);
  // The button state the widgets are to see for the real one.
  bool filter(bool down, TimePoint now);
  bool armed() const { return until_.has_value(); }

 private:
  std::optional<TimePoint> until_;
  bool was_down_ = false;
  bool holding_ = false;  // a held-back press, until its release
};

}  // namespace ludorin

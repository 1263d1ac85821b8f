/*
 * Swallows a press that begins inside the armed window, up to and including the frame of its
 * release.
 */
#include "app/click_guard.h"

namespace ludorin {

void ClickGuard::arm(TimePoint now, std::chrono::steady_clock::duration window) { until_ = now + window; }

bool ClickGuard::filter(bool down, TimePoint now) {
  const bool press = down && !was_down_;
  was_down_ = down;
  if (holding_) {
    holding_ = down;
    return false;
  }
  if (until_ && now >= *until_) until_.reset();
  // One press uses up the window; the next passes unless arm is called again.
  if (press && until_) {
    until_.reset();
    holding_ = true;
    return false;
  }
  return down;
}

}  // namespace ludorin

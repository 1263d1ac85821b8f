/*
 * Holds the earliest requested frame time in one atomic number, so a thread can bring it forward
 * without a lock and the frame loop takes and clears it in a single exchange.
 */
#include "app/repaint_scheduler.h"

namespace ludorin {

RepaintScheduler::RepaintScheduler(std::function<void()> wake, const Clock& clock)
    : wake_(std::move(wake)), clock_(clock), loop_thread_(std::this_thread::get_id()) {}

void RepaintScheduler::within(std::chrono::steady_clock::duration delay) {
  const std::int64_t at =
      std::chrono::duration_cast<std::chrono::nanoseconds>((clock_.mono() + delay).time_since_epoch()).count();
  std::int64_t current = deadline_.load();
  // A failed exchange reloads `current`, so the loop ends as soon as another thread has stored an
  // earlier moment. kNone is the largest value, so the first request replaces it.
  while (at < current && !deadline_.compare_exchange_weak(current, at)) {
  }
  if (std::this_thread::get_id() != loop_thread_) wake_();
}

std::optional<std::chrono::steady_clock::time_point> RepaintScheduler::take_deadline() {
  const std::int64_t at = deadline_.exchange(kNone);
  if (at == kNone) return std::nullopt;
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(at)));
}

}  // namespace ludorin

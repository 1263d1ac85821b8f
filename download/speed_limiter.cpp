/*
 * Grants bytes from one bucket that callers share under a mutex: each round credits the time since
 * the last refill, then takes the bytes or sleeps and retries.
 */
#include "download/speed_limiter.h"

#include <algorithm>
#include <thread>

namespace ludorin {

std::size_t read_size(std::uint64_t limit) {
  constexpr std::uint64_t kMin = 4096, kMax = 65536;
  if (limit == 0) return kMax;
  // A limit of 100000 gives 12500; 16000 gives 2000, raised to 4096.
  return static_cast<std::size_t>(std::clamp(limit / 8, kMin, kMax));
}

SpeedLimiter::SpeedLimiter(const Clock& clock, Sleeper sleep)
    : clock_(clock), sleep_(std::move(sleep)), last_refill_(clock.mono()) {
  if (!sleep_) sleep_ = [](std::chrono::nanoseconds d) { std::this_thread::sleep_for(d); };
}

void SpeedLimiter::grant(std::size_t n, const std::atomic<std::uint64_t>& limit,
                         const std::function<bool()>& keep_waiting) {
  using namespace std::chrono;
  const auto wanted = static_cast<double>(n);
  while (true) {
    const std::uint64_t l = limit.load();
    if (l == 0 || !keep_waiting()) return;
    const auto rate = static_cast<double>(l);
    double missing = 0;
    {
      // Refill and take share one lock, so no elapsed time is credited twice; it is released
      // before the sleep, letting other threads in.
      std::lock_guard lock(mutex_);
      const auto now = clock_.mono();
      const double elapsed = now > last_refill_ ? duration<double>(now - last_refill_).count() : 0.0;
      // At rate 1000 and wanted 4096 the cap is 4096; with a cap of 1000 the loop would never
      // reach `wanted`.
      tokens_ = std::min(tokens_ + elapsed * rate, std::max(rate, wanted));
      last_refill_ = now;
      if (tokens_ >= wanted) {
        tokens_ -= wanted;
        return;
      }
      missing = wanted - tokens_;
    }
    // Short enough that pause, cancel and a new limit are seen quickly,
    // long enough not to spin.
    const double wait = std::clamp(missing / rate, 0.005, 0.1);
    sleep_(duration_cast<nanoseconds>(duration<double>(wait)));
  }
}

}  // namespace ludorin

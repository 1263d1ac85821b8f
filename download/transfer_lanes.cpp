/*
 * Spreads the indexes below `count` over several threads through one atomic counter, so each index
 * is taken once. The first lanes work at once; the extra ones sleep on a condition variable until
 * `widen` is raised or the first lanes have all ended. A failed fetch raises `halted`, which keeps
 * lanes from taking another index.
 */
#include "download/transfer_lanes.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/thread_name.h"

namespace ludorin {

LaneCount lanes_for(std::size_t connections) {
  connections = std::max<std::size_t>(connections, 1);
  // 1 connection gives 4 widened lanes, 20 give 64. With 80 the upper bound rises to 80, so
  // widening never means fewer lanes and clamp's bounds stay in order.
  return {connections, std::clamp(connections * kRequestsPerMultiplexedConnection, connections,
                                  std::max(kMostMultiplexedRequests, connections))};
}

Status run_lanes(std::size_t count, LaneCount lanes, const std::string& name, std::atomic<bool>& halted,
                 const std::atomic<bool>& widen, const std::function<bool()>& go_on,
                 const std::function<Status(std::size_t index)>& fetch) {
  std::atomic<std::size_t> next{0};
  std::mutex mutex;  // guards failure and first_running; the waiters' lock
  std::condition_variable changed;
  std::optional<Error> failure;
  // Never more lanes than indexes, but at least the caller's: 10 indexes with lanes 4 and 16 give
  // first = 4 and all = 10.
  const std::size_t first = std::clamp<std::size_t>(lanes.connections, 1, std::max<std::size_t>(count, 1));
  const std::size_t all = std::clamp<std::size_t>(lanes.widened, first, std::max<std::size_t>(count, first));
  std::size_t first_running = first;
  // Taking the lock before waking makes sure a waiter either sees the
  // change or is already asleep when it is told.
  const auto wake = [&] {
    { std::lock_guard lock(mutex); }
    changed.notify_all();
  };

  const auto work = [&] {
    bool widened = widen.load();
    while (!halted.load() && go_on()) {
      const std::size_t index = next++;
      if (index >= count) return;
      if (auto fetched = fetch(index); !fetched) {
        {
          std::lock_guard lock(mutex);
          if (!failure) failure = fetched.error();
        }
        halted = true;
        return;
      }
      // Raising `widen` wakes nobody by itself; a lane that notices it after its fetch does.
      if (!widened && widen.load()) {
        widened = true;
        wake();
      }
    }
  };
  const auto first_lane = [&] {
    work();
    {
      std::lock_guard lock(mutex);
      --first_running;
    }
    changed.notify_all();
  };
  const auto extra_lane = [&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return widen.load() || first_running == 0; });
    }
    if (widen.load()) work();
  };

  std::vector<std::jthread> others;
  others.reserve(all - 1);
  for (std::size_t i = 1; i < all; ++i) {
    try {
      others.emplace_back([&, i] {
        platform::name_this_thread(name + "-" + std::to_string(i));
        if (i < first) first_lane();
        else extra_lane();
      });
    } catch (const std::system_error&) {
      // The lanes running take the rest; a first lane that never started
      // must not keep the extra ones waiting.
      if (i < first) {
        std::lock_guard lock(mutex);
        // With first = 4 and a failure at i = 2, lanes 2 and 3 are taken off the count. The
        // calling lane is still counted and notifies when it ends.
        first_running -= first - i;
      }
      break;
    }
  }
  first_lane();
  // Joined before `failure` is read, which therefore needs no lock.
  for (std::jthread& thread : others) thread.join();
  if (failure) return fail(std::move(*failure));
  return {};
}

}  // namespace ludorin

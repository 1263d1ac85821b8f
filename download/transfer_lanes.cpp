#include "download/transfer_lanes.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/thread_name.h"

namespace ludorin {

Status run_lanes(std::size_t count, std::size_t lanes, const std::string& name, std::atomic<bool>& halted,
                 const std::function<bool()>& go_on, const std::function<Status(std::size_t index)>& fetch) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<Error> failure;
  const auto lane = [&] {
    while (!halted.load() && go_on()) {
      const std::size_t index = next++;
      if (index >= count) return;
      if (auto fetched = fetch(index); !fetched) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = fetched.error();
        halted = true;
        return;
      }
    }
  };

  lanes = std::clamp<std::size_t>(lanes, 1, std::max<std::size_t>(count, 1));
  std::vector<std::jthread> others;
  others.reserve(lanes - 1);
  for (std::size_t i = 1; i < lanes; ++i) {
    try {
      others.emplace_back([&, i] {
        platform::name_this_thread(name + "-" + std::to_string(i));
        lane();
      });
    } catch (const std::system_error&) {
      break;  // the lanes running take the rest
    }
  }
  lane();
  for (std::jthread& thread : others) thread.join();
  if (failure) return fail(std::move(*failure));
  return {};
}

}  // namespace ludorin

#pragma once
// Items worked off by a few threads of the queue's own while its owner goes
// on with other things, and waited for when their results are needed: for
// example, flushing each finished file to disk while the next one is still
// being received. Threads start with the first item and are joined when
// the queue goes.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace ludorin {

template <typename Item>
class BackgroundWork {
 public:
  using Work = std::function<Status(const Item&)>;

  BackgroundWork(std::size_t threads, Work work) : threads_wanted_(threads ? threads : 1), work_(std::move(work)) {}
  ~BackgroundWork() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Safe from any thread.
  void add(Item item) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(std::move(item));
      ++unfinished_;
      if (threads_.size() < threads_wanted_ && threads_.size() < unfinished_)
        threads_.emplace_back([this] { run(); });
    }
    changed_.notify_all();
  }

  // Waits until every item added so far is done. The first error since the
  // last wait, in the order the items finished.
  Status wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return unfinished_ == 0; });
    if (auto error = std::exchange(error_, std::nullopt)) return fail(std::move(*error));
    return {};
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      Item item = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      Status done = work_(item);
      lock.lock();
      if (!done && !error_) error_ = done.error();
      --unfinished_;
      changed_.notify_all();
    }
  }

  const std::size_t threads_wanted_;
  const Work work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> pending_;
  std::size_t unfinished_ = 0;
  std::optional<Error> error_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ludorin

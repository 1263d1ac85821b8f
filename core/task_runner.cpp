#include "core/task_runner.h"

#include <algorithm>

#include "platform/thread_name.h"

namespace ludorin {

TaskRunner::~TaskRunner() { stop_and_join(); }

void TaskRunner::start(std::string name, Job job) {
  std::list<Slot> finished;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    for (auto it = slots_.begin(); it != slots_.end();) {
      auto next = std::next(it);
      if (it->finished) finished.splice(finished.end(), slots_, it);
      it = next;
    }
    Slot& slot = slots_.emplace_back();
    // The thread marks its slot only under the lock, which this function
    // holds until `slot.thread` is assigned.
    try {
      slot.thread = std::jthread([this, &slot, name = std::move(name), job = std::move(job)](std::stop_token stop) {
        platform::name_this_thread(name);
        job(stop);
        std::lock_guard done(mutex_);
        slot.finished = true;
      });
    } catch (...) {
      slots_.pop_back();  // no thread: nothing to join
      throw;
    }
  }
  // Destroying the list joins the finished threads, outside the lock: each
  // has only its last few instructions left.
}

void TaskRunner::request_stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  for (Slot& slot : slots_) slot.thread.request_stop();
}

void TaskRunner::stop_and_join() {
  std::list<Slot> all;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (Slot& slot : slots_) slot.thread.request_stop();
    all.splice(all.end(), slots_);
  }
  // A job that starts another meanwhile is refused, so nothing is added
  // behind this.
  for (Slot& slot : all) slot.thread.join();
}

std::size_t TaskRunner::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.finished; }));
}

std::size_t TaskRunner::threads() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
}

}  // namespace ludorin

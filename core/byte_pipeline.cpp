/*
 * A producer thread copies bytes into a ring of fixed buffers, and one thread per stage reads
 * those same buffers in place. `produced_` and the entries of `consumed_` count buffers since the
 * start, and a count modulo the ring size names the slot. The mutex guards the counts, the error
 * and the closing flag but not the buffer contents: a slot is the producer's until it is counted
 * in `produced_`, then the stages' until each has counted it. append, flush and finish belong to
 * one thread, because the filling state has no lock.
 */
#include "core/byte_pipeline.h"

#include <algorithm>
#include <cstring>

namespace ludorin {

BytePipeline::BytePipeline(std::vector<Stage> stages, std::size_t buffers, std::size_t buffer_size)
    : stages_(std::move(stages)),
      buffer_size_(std::max<std::size_t>(buffer_size, 1)),
      ring_(std::max<std::size_t>(buffers, 1)),
      consumed_(stages_.size(), 0) {
  for (Slot& slot : ring_) slot.bytes = std::make_unique<char[]>(buffer_size_);
}

BytePipeline::~BytePipeline() { (void)finish(); }

Status BytePipeline::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!filling_ready_) {
      if (!wait_for_free()) return first_error();
      // Read without the lock, as only the producer's own thread changes `produced_`.
      filling_ = produced_ % ring_.size();
      ring_[filling_].length = 0;
      filling_ready_ = true;
    }
    Slot& slot = ring_[filling_];
    const std::size_t n = std::min(bytes.size(), buffer_size_ - slot.length);
    std::memcpy(slot.bytes.get() + slot.length, bytes.data(), n);
    slot.length += n;
    bytes.remove_prefix(n);
    if (slot.length == buffer_size_) hand_on();
  }
  return first_error();
}

Status BytePipeline::flush() {
  if (filling_ready_ && ring_[filling_].length > 0) hand_on();
  return first_error();
}

Status BytePipeline::finish() {
  if (finished_) return first_error();
  finished_ = true;
  // No threads means that no stage has seen a byte yet, so the stages can run here one after
  // another.
  if (threads_.empty() && filling_ready_ && ring_[filling_].length > 0) {
    // Everything fit in one buffer: not worth a thread per stage.
    const Slot& slot = ring_[filling_];
    for (const Stage& stage : stages_) {
      if (auto done = stage(std::string_view(slot.bytes.get(), slot.length)); !done) {
        error_ = done.error();
        break;
      }
    }
    filling_ready_ = false;
  } else {
    (void)flush();
  }
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  return first_error();
}

std::uint64_t BytePipeline::handed_on() const {
  std::lock_guard lock(mutex_);
  return produced_;
}

bool BytePipeline::wait_for_free() {
  std::unique_lock lock(mutex_);
  // With 4 buffers, 9 handed on and the slowest stage at 6, 3 are in use and slot 9 % 4 = 1 is
  // free. At 10 handed on all 4 are in use and the producer waits.
  changed_.wait(lock, [&] {
    const std::uint64_t slowest = consumed_.empty() ? produced_ : *std::min_element(consumed_.begin(), consumed_.end());
    return error_ || produced_ - slowest < ring_.size();
  });
  return !error_;
}

void BytePipeline::hand_on() {
  filling_ready_ = false;
  {
    std::lock_guard lock(mutex_);
    ++produced_;
  }
  changed_.notify_all();
  if (threads_.empty())
    for (std::size_t stage = 0; stage < stages_.size(); ++stage) threads_.emplace_back([this, stage] { run_stage(stage); });
}

void BytePipeline::run_stage(std::size_t stage) {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return error_ || closing_ || consumed_[stage] < produced_; });
    // Closing alone does not end a stage: it first works off the buffers still outstanding. An
    // error ends it at once.
    if (error_ || consumed_[stage] == produced_) return;
    const Slot& slot = ring_[consumed_[stage] % ring_.size()];
    lock.unlock();
    // Runs unlocked so that stages overlap. The slot cannot be refilled meanwhile, because this
    // stage has not counted it yet.
    Status done = stages_[stage](std::string_view(slot.bytes.get(), slot.length));
    lock.lock();
    if (!done) {
      if (!error_) error_ = done.error();
      changed_.notify_all();
      return;
    }
    ++consumed_[stage];
    changed_.notify_all();
  }
}

Status BytePipeline::first_error() const {
  std::lock_guard lock(mutex_);
  if (error_) return fail(*error_);
  return {};
}

}  // namespace ludorin

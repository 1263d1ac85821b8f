#pragma once
// A value behind its own mutex. Every shared container of the program is one
// of these, so "hold the lock briefly and alone" is visible at each use.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace ludorin {

template <class T>
class Guarded {
 public:
  class Lock {
   public:
    Lock(std::mutex& m, T& v) : lock_(m), value_(&v) {}
    Lock(std::unique_lock<std::mutex> held, T& v) : lock_(std::move(held)), value_(&v) {}
    T& operator*() { return *value_; }
    T* operator->() { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  Lock lock() {
    Lock held(mutex_, value_);
    locks_.fetch_add(1, std::memory_order_relaxed);
    return held;
  }
  // Only when the lock is free right now.
  std::optional<Lock> try_lock() {
    std::unique_lock<std::mutex> held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return std::nullopt;
    locks_.fetch_add(1, std::memory_order_relaxed);
    return Lock(std::move(held), value_);
  }
  // Copies the value into `out` unless nobody has taken the lock since the
  // copy that left `seen` (any lock may have changed it), or the lock is
  // taken right now. Returns whether it copied.
  bool copy_if_changed(T& out, std::uint64_t& seen) {
    if (locks_.load(std::memory_order_relaxed) == seen) return false;
    std::unique_lock<std::mutex> held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return false;
    out = value_;
    seen = locks_.load(std::memory_order_relaxed);
    return true;
  }
  T copy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  T value_{};
  // Counted under the mutex: a reader that holds it sees every lock before.
  std::atomic<std::uint64_t> locks_{0};
};

}  // namespace ludorin

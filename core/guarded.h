#pragma once
// A value behind its own mutex. Every shared container of the program is one
// of these, so "hold the lock briefly and alone" is visible at each use.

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

  Lock lock() { return Lock(mutex_, value_); }
  // Only when the lock is free right now.
  std::optional<Lock> try_lock() {
    std::unique_lock<std::mutex> held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return std::nullopt;
    return Lock(std::move(held), value_);
  }
  T copy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace ludorin

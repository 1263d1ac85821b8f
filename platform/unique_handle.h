#pragma once
#include <utility>

namespace ludorin::platform {

// Owns one handle of the system and closes it when it goes; moving hands
// it on. Traits name the handle type, its "none" value, which values are
// open and how one is closed:
//   struct Traits {
//     using Handle = ...;
//     static Handle none();
//     static bool valid(Handle);
//     static void close(Handle);
//   };
// A type that holds one has defaulted special members of its own.
template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const noexcept { return handle_; }
  bool valid() const noexcept { return Traits::valid(handle_); }
  // Gives the handle up without closing it.
  Handle release() noexcept { return std::exchange(handle_, Traits::none()); }
  // Closes the handle held, if any, and holds `handle` instead.
  void reset(Handle handle = Traits::none()) noexcept {
    if (valid()) Traits::close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::none();
};

}  // namespace ludorin::platform

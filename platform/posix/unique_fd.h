#pragma once
#include <unistd.h>

#include "platform/unique_handle.h"

namespace ludorin::platform {

struct FdTraits {
  using Handle = int;
  static constexpr int none() { return -1; }
  static bool valid(int fd) { return fd >= 0; }
  static void close(int fd) { ::close(fd); }
};

// A file descriptor of the Linux code's own; -1 owns nothing.
using UniqueFd = UniqueHandle<FdTraits>;

}  // namespace ludorin::platform

#pragma once
// User notices: queued by any thread, shown one at a time for 6 seconds.

#include <chrono>
#include <string>
#include <vector>

#include "core/guarded.h"

namespace ludorin {

struct QueuedNotice {
  std::string text;
  bool is_error = false;
  bool operator==(const QueuedNotice&) const = default;
};

using NoticeQueue = Guarded<std::vector<QueuedNotice>>;

struct Notice {
  std::string text;
  bool is_error = false;
  std::chrono::steady_clock::time_point shown_at;
};

inline constexpr std::chrono::seconds kNoticeLifetime{6};

}  // namespace ludorin

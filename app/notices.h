#pragma once
// User notices: posted by any thread through the inbox, shown one at a time
// for 6 seconds.

#include <chrono>
#include <string>
#include <vector>

namespace ludorin {

struct QueuedNotice {
  std::string text;
  bool is_error = false;
  bool operator==(const QueuedNotice&) const = default;
};

struct Notice {
  std::string text;
  bool is_error = false;
  std::chrono::steady_clock::time_point shown_at;
};

inline constexpr std::chrono::seconds kNoticeLifetime{6};

}  // namespace ludorin

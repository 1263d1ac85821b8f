#pragma once
// What `ludorin-tool install` prints while its jobs run: on a terminal one
// line redrawn in place, otherwise plain lines a log can keep.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "download/download_state.h"

namespace ludorin::tool {

// One job as the report sees it at one moment.
struct JobSnapshot {
  std::string name;
  DownloadState state = DownloadState::Waiting;
  std::string message;  // for Failed
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  double speed = 0;  // bytes per second
};

// The state as the downloads tab labels it ("Lädt", "Fehler: {message}" ...).
std::string state_label(DownloadState state, const std::string& message);

// "{percent}%  ·  {done} von {total}", for a transfer also "  ·  {speed}/s"
// and, once the speed is above 1 byte per second, "  ·  noch {eta}": the
// figures of a job block of the downloads tab.
std::string progress_text(std::uint64_t done, std::uint64_t total, bool transferring, double speed);

class ProgressReport {
 public:
  ProgressReport(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // A line per job whose state changed; then the progress of all jobs
  // together: redrawn on a terminal, otherwise at most once per tenth of the
  // total and once per kPlainInterval.
  void update(const std::vector<JobSnapshot>& jobs, std::chrono::steady_clock::time_point now);
  // Ends a redrawn line so what follows starts on a line of its own.
  void finish();

  static constexpr std::chrono::seconds kPlainInterval{5};

 private:
  void clear_live_line();

  std::ostream& out_;
  const bool terminal_;
  std::vector<std::optional<DownloadState>> shown_states_;
  bool live_line_ = false;
  std::uint64_t plain_tenth_ = 0;
  std::uint64_t plain_done_ = 0;
  std::chrono::steady_clock::time_point plain_at_{};
  bool plain_any_ = false;
};

}  // namespace ludorin::tool

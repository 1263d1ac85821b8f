#pragma once
// The download queue as the rest of the program sees it: its jobs, the
// install-completed flag and the byte counter of this run.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/guarded.h"
#include "core/state.h"
#include "download/download_state.h"
#include "launch/running_ids.h"

namespace ludorin {

struct DownloadJob {
  DownloadJob(std::string id, std::string name) : id(std::move(id)), name(std::move(name)) {}
  const std::string id;
  const std::string name;
  std::atomic<DownloadState> state{DownloadState::Waiting};
};

class DownloadManager {
 public:
  DownloadManager(SharedState& state, RunningIds& running_ids, std::function<void()> repaint);

  // Speed limit in bytes per second (0 = none) and parallel downloads (a 0
  // counts as 1); wakes waiting workers so the limits apply at once.
  void apply_download_settings(std::uint64_t speed_limit_bytes, std::uint64_t max_parallel);
  std::uint64_t speed_limit_bytes() const { return speed_limit_bytes_.load(); }
  std::uint64_t max_parallel() const { return max_parallel_.load(); }

  void add_job(std::shared_ptr<DownloadJob> job);
  std::vector<std::shared_ptr<DownloadJob>> jobs();

  // A job is transferring data.
  bool any_job_active();
  // A job for this entry is waiting, downloading, paused or installing.
  bool has_unfinished_job(const std::string& id);

  // Raised by a worker after a successful install; the frame loop takes it.
  std::atomic<bool> installed_flag{false};
  // Bytes transferred by all jobs since the program started.
  std::atomic<std::uint64_t> bytes_this_run{0};

 private:
  SharedState& state_;
  RunningIds& running_ids_;
  std::function<void()> repaint_;
  std::atomic<std::uint64_t> speed_limit_bytes_{0};
  std::atomic<std::uint64_t> max_parallel_{1};
  Guarded<std::vector<std::shared_ptr<DownloadJob>>> jobs_;
};

}  // namespace ludorin

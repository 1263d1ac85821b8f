#pragma once
// One request in the download queue, shared by the manager's lists, the
// job's worker and the user interface.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "download/download_state.h"
#include "install/plan_install.h"

namespace ludorin {

// What the user asked for.
enum class JobControl : std::uint8_t { Run = 0, Pause = 1, Cancel = 2 };

struct JobStatus {
  DownloadState state = DownloadState::Waiting;
  std::string message;  // Failed only: the whole error chain
  bool operator==(const JobStatus&) const = default;
};

struct DownloadJob {
  DownloadJob(std::string id, std::string name, InstallRequest request, std::uint64_t number);
  // Id and name from the request's release: "{name} {version}".
  DownloadJob(InstallRequest request, std::uint64_t number);
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  const std::string id;
  const std::string name;
  const InstallRequest request;
  const std::uint64_t number;
  const std::uint64_t total_bytes;  // sum of the fetch list's sizes

  // Counted as present; set at the start of each run, raised per chunk.
  std::atomic<std::uint64_t> done_bytes{0};
  std::atomic<JobControl> control{JobControl::Run};

  JobStatus status() const;
  void set_status(JobStatus status);
  // Bytes per second, smoothed; 0 outside transfers.
  double speed() const;
  // Time spent transferring, over all runs.
  double active_seconds() const;

  // One measurement window of at least half a second: the first sets the
  // speed, later ones move it 40 % towards their rate.
  void add_speed_window(std::uint64_t bytes, double seconds);
  // The end of a run: its transfer time and the bytes it fetched are added,
  // and the speed drops to 0.
  void end_transfer(double seconds, std::uint64_t fetched);
  // Bytes this job received itself, over all runs; unlike done bytes without
  // what was already in the object store.
  std::uint64_t fetched_bytes() const;

  // The speed window and repaint timer of the current run, touched by the
  // job's worker alone. They run across objects: a release of many small
  // files is measured as one stream, not as pieces too short to time.
  struct RunMeter {
    bool started = false;
    std::chrono::steady_clock::time_point window_start, last_repaint;
    std::uint64_t window_bytes = 0;
  };
  RunMeter meter;

 private:
  friend class DownloadManager;

  // Also held while the control flag changes together with the state, so
  // a worker being admitted and a pause or cancel never pass each other.
  mutable std::mutex state_mutex_;
  JobStatus status_;
  mutable std::mutex speed_mutex_;
  double speed_ = 0;
  double active_seconds_ = 0;
  std::uint64_t fetched_bytes_ = 0;
  std::uint64_t run_ = 0;  // which run of this job is the current one (state lock)
};

// The new speed after a window measured `rate` bytes per second.
double smoothed_speed(double previous, double rate);

}  // namespace ludorin

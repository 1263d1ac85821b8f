#pragma once
// One request in the download queue, shared by the manager's lists, the
// job's worker and the user interface.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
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
  // A job brought back from the queue file: `stub` names the release (id,
  // name, version), the server and the install folder, and the job plans
  // itself when it first runs.
  static std::shared_ptr<DownloadJob> unplanned(InstallRequest stub, std::uint64_t number);
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  const std::string id;
  const std::uint64_t number;
  // Sum of the fetch list's sizes; set again when the job is planned.
  std::atomic<std::uint64_t> total_bytes{0};

  // "{name} {version}" of the release it installs.
  std::string name() const;
  std::shared_ptr<const InstallRequest> request() const;
  // Whether the request holds a planned fetch list (not yet for a job from
  // the queue file).
  bool planned() const;
  // What the job's line says besides its state, such as another version
  // installed than was queued; empty mostly.
  std::string note() const;
  // The job planned: its request, name and total follow the new plan.
  void set_plan(InstallRequest request, std::string note);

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

  // The speed window and repaint timer of the current run, shared by all
  // its transfers and running across objects: a release of many small
  // files is measured as one stream, not as pieces too short to time.
  // Started by the run's first transfer; later calls change nothing.
  void start_meter(std::chrono::steady_clock::time_point now);
  // Counts `n` bytes received at `now`: a window of at least half a second
  // becomes a speed measurement. True when a repaint is due (at most every
  // 250 ms).
  bool count_received(std::uint64_t n, std::chrono::steady_clock::time_point now);

 private:
  friend class DownloadManager;

  // Also held while the control flag changes together with the state, so
  // a worker being admitted and a pause or cancel never pass each other.
  mutable std::mutex state_mutex_;
  JobStatus status_;
  // Ended by the program's shutdown rather than by the user: it is kept as
  // waiting in the queue file, so it continues at the next start.
  bool stopped_ = false;
  mutable std::mutex plan_mutex_;
  std::string name_;
  std::shared_ptr<const InstallRequest> request_;
  bool planned_ = true;
  std::string note_;
  mutable std::mutex speed_mutex_;
  double speed_ = 0;
  double active_seconds_ = 0;
  struct RunMeter {
    bool started = false;
    std::chrono::steady_clock::time_point window_start, last_repaint;
    std::uint64_t window_bytes = 0;
  };
  RunMeter meter_;  // under the speed lock
  std::uint64_t fetched_bytes_ = 0;
  std::uint64_t run_ = 0;  // which run of this job is the current one (state lock)
};

// The new speed after a window measured `rate` bytes per second.
double smoothed_speed(double previous, double rate);

}  // namespace ludorin

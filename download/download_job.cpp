/*
 * Holds the plan, status and speed figures of one queued download behind three separate locks, so
 * that counting received bytes does not contend with reads of the plan or the status. The getters
 * hand out copies taken under the matching lock. In a run, start_meter opens the measuring window,
 * count_received feeds it and end_transfer books the totals and clears the meter for the next run.
 * start_meter has to come before the first count, since the window's length is taken from the
 * start time it sets.
 */
#include "download/download_job.h"

#include <utility>

namespace ludorin {

DownloadJob::DownloadJob(std::string id, std::string name, InstallRequest request, std::uint64_t number)
    : id(std::move(id)),
      number(number),
      total_bytes(request.fetch_bytes()),
      name_(std::move(name)),
      request_(std::make_shared<const InstallRequest>(std::move(request))) {}

// Members are built in declaration order: everything read from the request
// before it is moved in.
DownloadJob::DownloadJob(InstallRequest request, std::uint64_t number)
    : id(request.release.id),
      number(number),
      total_bytes(request.fetch_bytes()),
      name_(request.release.name + " " + request.release.version),
      request_(std::make_shared<const InstallRequest>(std::move(request))) {}

std::shared_ptr<DownloadJob> DownloadJob::unplanned(InstallRequest stub, std::uint64_t number) {
  // Emptied before construction, because the constructor takes total_bytes from this list.
  stub.fetch_list.clear();
  auto job = std::make_shared<DownloadJob>(std::move(stub), number);
  job->planned_ = false;
  return job;
}

std::string DownloadJob::name() const {
  std::lock_guard lock(plan_mutex_);
  return name_;
}

std::shared_ptr<const InstallRequest> DownloadJob::request() const {
  std::lock_guard lock(plan_mutex_);
  // set_plan swaps in a new object instead of changing this one, so a caller's pointer keeps
  // showing the plan it fetched.
  return request_;
}

bool DownloadJob::planned() const {
  std::lock_guard lock(plan_mutex_);
  return planned_;
}

std::string DownloadJob::note() const {
  std::lock_guard lock(plan_mutex_);
  return note_;
}

void DownloadJob::set_plan(InstallRequest request, std::string note) {
  // Total and name are read before the request is moved from below.
  const std::uint64_t total = request.fetch_bytes();
  auto name = request.release.name + " " + request.release.version;
  {
    std::lock_guard lock(plan_mutex_);
    name_ = std::move(name);
    request_ = std::make_shared<const InstallRequest>(std::move(request));
    planned_ = true;
    note_ = std::move(note);
  }
  // Stored after the lock is released: a reader may briefly see the new request beside the old
  // total.
  total_bytes = total;
}

JobStatus DownloadJob::status() const {
  std::lock_guard lock(state_mutex_);
  return status_;
}

void DownloadJob::set_status(JobStatus status) {
  std::lock_guard lock(state_mutex_);
  status_ = std::move(status);
}

double DownloadJob::speed() const {
  std::lock_guard lock(speed_mutex_);
  return speed_;
}

double DownloadJob::active_seconds() const {
  std::lock_guard lock(speed_mutex_);
  return active_seconds_;
}

namespace {

constexpr std::chrono::milliseconds kSpeedWindow{500};
constexpr std::chrono::milliseconds kRepaintInterval{250};

}  // namespace

void DownloadJob::start_meter(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(speed_mutex_);
  // A later transfer of the same run must not restart the window and lose the bytes counted so
  // far.
  if (meter_.started) return;
  meter_.window_start = meter_.last_repaint = now;
  meter_.window_bytes = 0;
  meter_.started = true;
}

bool DownloadJob::count_received(std::uint64_t n, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(speed_mutex_);
  meter_.window_bytes += n;
  if (now - meter_.window_start >= kSpeedWindow) {
    const double seconds = std::chrono::duration<double>(now - meter_.window_start).count();
    // 300,000 bytes in 0.6 s are a rate of 500,000; a previous speed of 1,000,000 then becomes
    // 800,000.
    speed_ = smoothed_speed(speed_, static_cast<double>(meter_.window_bytes) / seconds);
    meter_.window_start = now;
    meter_.window_bytes = 0;
  }
  if (now - meter_.last_repaint < kRepaintInterval) return false;
  meter_.last_repaint = now;
  return true;
}

void DownloadJob::add_speed_window(std::uint64_t bytes, double seconds) {
  // `seconds` must be above 0, as it is the divisor.
  const double rate = static_cast<double>(bytes) / seconds;
  std::lock_guard lock(speed_mutex_);
  speed_ = smoothed_speed(speed_, rate);
}

void DownloadJob::end_transfer(double seconds, std::uint64_t fetched) {
  std::lock_guard lock(speed_mutex_);
  active_seconds_ += seconds;
  fetched_bytes_ += fetched;
  speed_ = 0;
  // Clears `started` too, so that the next run's start_meter takes effect and the pause between
  // runs is not measured.
  meter_ = {};
}

std::uint64_t DownloadJob::fetched_bytes() const {
  std::lock_guard lock(speed_mutex_);
  return fetched_bytes_;
}

// A previous speed of 0 counts as no measurement yet, so the first rate is taken whole instead of
// climbing from 40 % of it.
double smoothed_speed(double previous, double rate) { return previous == 0 ? rate : 0.4 * rate + 0.6 * previous; }

}  // namespace ludorin

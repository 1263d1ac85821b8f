#include "download/download_job.h"

#include <utility>

namespace ludorin {

DownloadJob::DownloadJob(std::string id, std::string name, InstallRequest request, std::uint64_t number)
    : id(std::move(id)),
      name(std::move(name)),
      request(std::move(request)),
      number(number),
      total_bytes(this->request.fetch_bytes()) {}

// Members are built in declaration order: id and name before the request
// they are read from is moved in.
DownloadJob::DownloadJob(InstallRequest request, std::uint64_t number)
    : id(request.release.id),
      name(request.release.name + " " + request.release.version),
      request(std::move(request)),
      number(number),
      total_bytes(this->request.fetch_bytes()) {}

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

void DownloadJob::add_speed_window(std::uint64_t bytes, double seconds) {
  const double rate = static_cast<double>(bytes) / seconds;
  std::lock_guard lock(speed_mutex_);
  speed_ = smoothed_speed(speed_, rate);
}

void DownloadJob::end_transfer(double seconds, std::uint64_t fetched) {
  std::lock_guard lock(speed_mutex_);
  active_seconds_ += seconds;
  fetched_bytes_ += fetched;
  speed_ = 0;
  meter = {};
}

std::uint64_t DownloadJob::fetched_bytes() const {
  std::lock_guard lock(speed_mutex_);
  return fetched_bytes_;
}

double smoothed_speed(double previous, double rate) { return previous == 0 ? rate : 0.4 * rate + 0.6 * previous; }

}  // namespace ludorin

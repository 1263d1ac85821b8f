#include "download/download_manager.h"

#include <algorithm>

namespace ludorin {

DownloadManager::DownloadManager(SharedState& state, RunningIds& running_ids, std::function<void()> repaint)
    : state_(state), running_ids_(running_ids), repaint_(std::move(repaint)) {}

void DownloadManager::apply_download_settings(std::uint64_t speed_limit_bytes, std::uint64_t max_parallel) {
  speed_limit_bytes_.store(speed_limit_bytes);
  max_parallel_.store(std::max<std::uint64_t>(max_parallel, 1));
}

void DownloadManager::add_job(std::shared_ptr<DownloadJob> job) {
  jobs_.lock()->push_back(std::move(job));
  if (repaint_) repaint_();
}

std::vector<std::shared_ptr<DownloadJob>> DownloadManager::jobs() { return jobs_.copy(); }

bool DownloadManager::any_job_active() {
  auto jobs = jobs_.lock();
  return std::any_of(jobs->begin(), jobs->end(),
                     [](const auto& j) { return j->state.load() == DownloadState::Downloading; });
}

bool DownloadManager::has_unfinished_job(const std::string& id) {
  auto jobs = jobs_.lock();
  return std::any_of(jobs->begin(), jobs->end(),
                     [&](const auto& j) { return j->id == id && is_unfinished(j->state.load()); });
}

}  // namespace ludorin

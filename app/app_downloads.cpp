// Actions of the downloads tab.
#include "app/app.h"

#include <algorithm>

#include "app/downloads_view.h"

namespace ludorin {

void App::pause_job(const std::shared_ptr<DownloadJob>& job) {
  downloads_->pause_job(job);
  context_.repaint();
}

void App::resume_job(const std::shared_ptr<DownloadJob>& job) {
  downloads_->resume_job(job);
  context_.repaint();
}

void App::cancel_job(const std::shared_ptr<DownloadJob>& job) {
  downloads_->cancel_job(job);
  context_.repaint();
}

void App::retry_job(const std::shared_ptr<DownloadJob>& job) {
  downloads_->retry_job(job);
  context_.repaint();
}

void App::remove_finished_jobs() {
  downloads_->remove_finished();
  context_.repaint();
}

void App::set_speed_limit(std::uint64_t kib, bool field_held) {
  config_.speed_limit_kib = std::min(kib, kSpeedLimitMaxKib);
  apply_download_settings();
  speed_limit_unsaved_ = field_held;
  if (!field_held) {
    // A failed save leaves the new limit in effect for this run.
    save_live_config();
    apply_download_settings();
  }
  context_.repaint();
}

void App::release_speed_limit() {
  if (!speed_limit_unsaved_) return;
  set_speed_limit(config_.speed_limit_kib, false);
}

}  // namespace ludorin

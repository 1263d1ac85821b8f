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

void App::request_cancel(const std::shared_ptr<DownloadJob>& job) {
  // Nothing fetched, nothing lost: no question.
  if (job->done_bytes.load() == 0) {
    cancel_job(job);
    return;
  }
  cancel_question_ = CancelQuestion{job, job->name()};
  // The question opens over the list: a second click of a double click
  // must not answer it.
  hold_back_double_click();
  context_.repaint();
}

void App::answer_cancel(bool confirmed) {
  auto question = std::move(cancel_question_);
  cancel_question_.reset();
  context_.repaint();
  if (confirmed && question) cancel_job(question->job);
}

void App::cancel_job(const std::shared_ptr<DownloadJob>& job) {
  tasks_.start("cancel-job", [downloads = downloads_, job, repaint = context_.repaint](std::stop_token) {
    downloads->cancel_job(job);
    repaint();
  });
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

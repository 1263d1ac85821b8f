#include "app/downloads_model.h"

#include <algorithm>

#include "app/downloads_view.h"
#include "core/config.h"

namespace ludorin {

DownloadsModel::DownloadsModel(Services& services)
    : services_(services), last_sample_time_(services.clock().mono()) {}


void DownloadsModel::pause_job(const std::shared_ptr<DownloadJob>& job) {
  services_.downloads->pause_job(job);
  services_.repaint();
}

void DownloadsModel::resume_job(const std::shared_ptr<DownloadJob>& job) {
  services_.downloads->resume_job(job);
  services_.repaint();
}

void DownloadsModel::request_cancel(const std::shared_ptr<DownloadJob>& job) {
  // Nothing fetched, nothing lost: no question.
  if (job->done_bytes.load() == 0) {
    cancel_job(job);
    return;
  }
  cancel_question_ = CancelQuestion{job, job->name()};
  // The question opens over the list: a second click of a double click
  // must not answer it.
  services_.hold_back_double_click();
  services_.repaint();
}

void DownloadsModel::answer_cancel(bool confirmed) {
  auto question = std::move(cancel_question_);
  cancel_question_.reset();
  services_.repaint();
  if (confirmed && question) cancel_job(question->job);
}

void DownloadsModel::cancel_job(const std::shared_ptr<DownloadJob>& job) {
  services_.tasks.start("cancel-job", [downloads = services_.downloads, job, repaint = services_.context.repaint](std::stop_token) {
    downloads->cancel_job(job);
    repaint();
  });
}

void DownloadsModel::retry_job(const std::shared_ptr<DownloadJob>& job) {
  // Planning again may read large installed files to find the chunks an
  // update can keep: not on the UI thread. The new job shows once queued.
  services_.tasks.start("retry-job", [downloads = services_.downloads, job](std::stop_token) { downloads->retry_job(job); });
  services_.repaint();
}

void DownloadsModel::remove_finished_jobs() {
  services_.downloads->remove_finished();
  services_.repaint();
}

void DownloadsModel::set_speed_limit(std::uint64_t kib, bool field_held) {
  services_.config.speed_limit_kib = std::min(kib, kSpeedLimitMaxKib);
  services_.apply_download_settings();
  speed_limit_unsaved_ = field_held;
  if (!field_held) {
    // A failed save leaves the new limit in effect for this run.
    services_.save_live_config();
    services_.apply_download_settings();
  }
  services_.repaint();
}

void DownloadsModel::release_speed_limit() {
  if (!speed_limit_unsaved_) return;
  set_speed_limit(services_.config.speed_limit_kib, false);
}

void DownloadsModel::sample_throughput() {
  const bool active = services_.downloads->any_job_active();
  const auto now = services_.clock().mono();
  if (now >= last_sample_time_ && now - last_sample_time_ >= kSampleInterval) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_sample_time_);
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const float seconds = static_cast<float>(whole.count()) +
                          static_cast<float>((elapsed - whole).count()) / 1e9f;
    const std::uint64_t bytes = services_.downloads->bytes_this_run.load();
    const float rate = static_cast<float>(bytes - last_sample_bytes_) / seconds;
    // Zeros follow the last transfer until its samples have left the
    // buffer: "Aktuell" drops to 0 and the peak is at most a minute old.
    const bool any_nonzero =
        std::any_of(speed_samples_.begin(), speed_samples_.end(), [](float s) { return s > 0.0f; });
    if (active || rate > 0.0f || any_nonzero) {
      if (speed_samples_.size() == kSpeedSampleCapacity) speed_samples_.pop_front();
      speed_samples_.push_back(rate);
    }
    last_sample_bytes_ = bytes;
    last_sample_time_ = now;
  }
  const bool any_nonzero =
      std::any_of(speed_samples_.begin(), speed_samples_.end(), [](float s) { return s > 0.0f; });
  if (!active && !any_nonzero) return;
  // The next sample is due half a second after the last one, not after this
  // frame: without input no other frame comes to take it.
  const auto due = last_sample_time_ + kSampleInterval;
  services_.repaint_within(due > now ? due - now : std::chrono::steady_clock::duration::zero());
}

HistoryTable& DownloadsModel::history_table() const {
  const State& state = services_.state_snapshot();
  const std::pair key{services_.state_copies(), services_.clock().unix_seconds()};
  if (history_of_ == key) return history_;
  history_of_ = key;
  const auto& history = state.history;
  const std::size_t shown = std::min(history.size(), kHistoryRowsShown);
  const std::vector<DownloadRecord> newest(history.end() - static_cast<std::ptrdiff_t>(shown), history.end());
  history_ = HistoryTable{history_rows(newest, key.second), std::nullopt};
  return history_;
}

}  // namespace ludorin

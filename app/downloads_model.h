#pragma once
// The downloads tab: the buttons of the job blocks, the cancel question,
// the speed limit and the throughput samples of the graph.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/services.h"
#include "download/download_job.h"

namespace ludorin {

// "Abbrechen" of a job that has fetched data waits for this answer.
struct CancelQuestion {
  std::shared_ptr<DownloadJob> job;
  std::string name;
};

inline constexpr std::size_t kSpeedSampleCapacity = 120;
inline constexpr std::chrono::milliseconds kSampleInterval{500};

class DownloadsModel {
 public:
  explicit DownloadsModel(Services& services);

  const Services& services() const { return services_; }

  // The buttons of a job block and "Fertige entfernen"; each asks for a frame.
  void pause_job(const std::shared_ptr<DownloadJob>& job);
  void resume_job(const std::shared_ptr<DownloadJob>& job);
  // "Abbrechen" of a job: asks first when the job has fetched data.
  void request_cancel(const std::shared_ptr<DownloadJob>& job);
  const std::optional<CancelQuestion>& cancel_question() const { return cancel_question_; }
  void answer_cancel(bool confirmed);
  // Cancels on the task runner: a cancel may remove the job's folder.
  void cancel_job(const std::shared_ptr<DownloadJob>& job);
  void retry_job(const std::shared_ptr<DownloadJob>& job);
  void remove_finished_jobs();
  // A new speed limit from the field or a button, in effect at once. It is
  // written to config.toml now, or, while the field is held (dragged or typed
  // into), when release_speed_limit lets it go.
  void set_speed_limit(std::uint64_t kib, bool field_held);
  void release_speed_limit();

  // Bytes per second, one sample each half second while anything transfers.
  const std::deque<float>& speed_samples() const { return speed_samples_; }
  // Once per frame: takes the sample that is due.
  void sample_throughput();

 private:
  Services& services_;
  std::optional<CancelQuestion> cancel_question_;
  bool speed_limit_unsaved_ = false;  // changed while the field was held
  std::deque<float> speed_samples_;
  std::chrono::steady_clock::time_point last_sample_time_;
  std::uint64_t last_sample_bytes_ = 0;
};

}  // namespace ludorin

/*
 * Turns the state of the downloads model and the shared services into finished texts, fractions
 * and button lists for the downloads tab. downloads_view gathers it all: throughput figures, one
 * block per job, the newest history records and an open cancel question. For each job, job_block
 * reads the changing values once and hands them to a second overload that builds the block from
 * them. Nothing here changes a job or the settings.
 */
#include "app/downloads_view.h"

#include <algorithm>

#include "app/downloads_model.h"
#include "core/error_in_german.h"
#include "core/format.h"
#include "core/saturating.h"
#include "core/text.h"

namespace ludorin {

namespace {

constexpr const char* kPieceSeparator = "  ·  ";

// The size of the whole build the job installs; 0 when the release has no
// build for its platform.
std::uint64_t full_build_bytes(const InstallRequest& request) {
  const auto it = request.release.platforms.find(request.platform);
  if (it == request.release.platforms.end()) return 0;
  std::uint64_t sum = 0;
  // Sizes come from the release's file list, so the sum saturates instead of wrapping round to a
  // small number.
  for (const FileEntry& f : it->second.files) sum = saturating_add(sum, f.size);
  return sum;
}

// Whole percent, counted in integers: 29 of 100 bytes is 29 %, where the
// product of the rounded fraction would give 28.
std::uint64_t whole_percent(std::uint64_t done, std::uint64_t total) {
  // An empty job counts as complete, in line with the full bar job_block gives it, and bytes
  // beyond the total stay at 100.
  if (total == 0 || done >= total) return 100;
  // The product is taken in 128 bits because done * 100 can overflow 64. The division rounds down,
  // so 299 of 300 bytes is 99 % and 100 appears only when everything is there.
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(done) * 100 / total);
}

// The speed must be above zero; details_line calls this only above 1 byte per second. Fractions
// are cut off: 3000 bytes at 2000 per second give 1.
std::uint64_t remaining_seconds(std::uint64_t remaining_bytes, double speed) {
  const double seconds = static_cast<double>(remaining_bytes) / speed;
  // The literal is the largest double below 2^64. Converting a double of 2^64 or more to a 64-bit
  // integer is undefined, so the check comes before the cast.
  return seconds >= 18446744073709549568.0 ? kSaturated : static_cast<std::uint64_t>(seconds);
}

std::string details_line(const DownloadJob& job, DownloadState state, std::uint64_t done, double speed) {
  std::string out = format_size(done) + " von " + format_size(job.total_bytes);
  if (state == DownloadState::Downloading) {
    out += kPieceSeparator + format_size(speed) + "/s";
    // At a standstill there is no useful estimate, and a speed of zero would divide by zero.
    if (speed > 1.0) {
      // The subtraction is unsigned: without the check, bytes beyond the total would wrap round to
      // an enormous remainder.
      const std::uint64_t left = done > job.total_bytes ? 0 : job.total_bytes - done;
      out += std::string(kPieceSeparator) + "noch " + format_duration(remaining_seconds(left, speed));
    }
  }
  const std::uint64_t full = full_build_bytes(*job.request());
  // A release without a build for the platform gives 0 for full, which no total is below, so no
  // delta is claimed.
  if (job.total_bytes < full)
    out += std::string(kPieceSeparator) + "Delta: " + format_size(job.total_bytes) + " statt " + format_size(full);
  return out;
}

}  // namespace

const std::array<SpeedLimitButton, 3>& speed_limit_buttons() {
  // The values are in KiB, so 10 MB/s is 10 * 1024 = 10240.
  static const std::array<SpeedLimitButton, 3> buttons = {{{"1 MB/s", 1024}, {"10 MB/s", 10240}, {"Aus", 0}}};
  return buttons;
}

std::string download_state_label(const JobStatus& status) {
  // There is no default case, so a compiler that warns about incomplete switches points here when
  // a state is added.
  switch (status.state) {
    case DownloadState::Waiting: return "Wartet";
    case DownloadState::Downloading: return "Lädt";
    case DownloadState::Paused: return "Pausiert";
    case DownloadState::Installing: return "Installiert";
    case DownloadState::Done: return "Fertig";
    // Translated first and passed through printable afterwards, so error_in_german sees the
    // message as it was stored.
    case DownloadState::Failed: return "Fehler: " + printable(error_in_german(status.message));
    case DownloadState::Cancelled: return "Abgebrochen";
  }
  return {};
}

std::vector<JobButton> job_buttons(DownloadState state) {
  switch (state) {
    case DownloadState::Waiting:
    case DownloadState::Downloading: return {{JobAction::Cancel, "Abbrechen"}, {JobAction::Pause, "Pause"}};
    case DownloadState::Paused: return {{JobAction::Cancel, "Abbrechen"}, {JobAction::Resume, "Fortsetzen"}};
    case DownloadState::Failed: return {{JobAction::Retry, "Erneut versuchen"}};
    // An install under way offers no button, not even to cancel; the finished states have nothing
    // left to act on.
    case DownloadState::Installing:
    case DownloadState::Done:
    case DownloadState::Cancelled: return {};
  }
  return {};
}

// Works from the figures passed in, so the label, bar, percentage and details of a block all
// describe the same reading. The job must not be null.
JobBlock job_block(std::shared_ptr<DownloadJob> job, const JobStatus& status, std::uint64_t done_bytes,
                   double speed) {
  JobBlock block;
  block.name = printable(job->name());
  block.state = status.state;
  block.state_label = download_state_label(status);
  block.buttons = job_buttons(status.state);
  const std::uint64_t total = job->total_bytes;
  // A total of 0 would divide by zero and shows a full bar instead; 150 of 100 bytes is capped at
  // 1.
  block.fraction = total == 0 ? 1.0f : std::min(1.0f, static_cast<float>(static_cast<double>(done_bytes) / total));
  block.progress_label = std::to_string(whole_percent(done_bytes, total)) + "%";
  block.details = details_line(*job, status.state, done_bytes, speed);
  // Another version than was queued, say: said where the job's figures are.
  if (const std::string note = job->note(); !note.empty())
    block.details = printable(note) + (block.details.empty() ? "" : std::string(kPieceSeparator) + block.details);
  // Moved last, because the lines above still read through job.
  block.job = std::move(job);
  return block;
}

// Status, bytes and speed are separate reads of a job that may be running, so they can lie a
// moment apart.
JobBlock job_block(std::shared_ptr<DownloadJob> job) {
  const JobStatus status = job->status();
  const std::uint64_t done = job->done_bytes.load();
  const double speed = job->speed();
  return job_block(std::move(job), status, done, speed);
}

std::string history_outcome(const DownloadRecord& record) {
  if (record.ok) return "OK";
  return record.cancelled ? "Abgebrochen" : "Fehler";
}

HistoryRow history_row(const DownloadRecord& record, std::uint64_t now) {
  // Content already in the object store took no transfer time.
  const std::uint64_t fetched = record.transferred.value_or(record.bytes);
  // A record of 100 MB with 20 MB transferred in 10 seconds averages 2 MB/s, while its size column
  // still says 100 MB. Zero seconds gives 0 instead of a division.
  const double speed = record.seconds > 0 ? static_cast<double>(fetched) / record.seconds : 0.0;
  return {printable(record.name), format_size(record.bytes), "Ø " + format_size(speed) + "/s",
          history_outcome(record) + " " + format_relative_time(record.finished_at, now)};
}

std::vector<HistoryRow> history_rows(const std::vector<DownloadRecord>& history, std::uint64_t now) {
  std::vector<HistoryRow> rows;
  const std::size_t shown = std::min(history.size(), kHistoryRowsShown);
  rows.reserve(shown);
  // Walks from the back, so the last record comes first; shown is capped by the size, which keeps
  // the end iterator inside the vector.
  for (auto it = history.rbegin(); it != history.rbegin() + static_cast<std::ptrdiff_t>(shown); ++it)
    rows.push_back(history_row(*it, now));
  return rows;
}

DownloadsView downloads_view(const DownloadsModel& downloads) {
  const Services& shared = downloads.services();
  DownloadsView view;
  // Only the records that are shown leave the lock.
  std::vector<DownloadRecord> newest;
  const State& state = shared.state_snapshot();
  const auto& history = state.history;
  const std::size_t shown = std::min(history.size(), kHistoryRowsShown);
  // Still in stored order, since history_rows does the reversing. With 50 records and a cap of 10,
  // these would be indices 40 to 49.
  newest.assign(history.end() - static_cast<std::ptrdiff_t>(shown), history.end());
  const std::uint64_t total_downloaded = state.total_downloaded;
  view.figures = throughput_figures(downloads.speed_samples(), shared.downloads->bytes_this_run.load(), total_downloaded);
  view.speed_limit_kib = shared.config.speed_limit_kib;

  auto jobs = shared.downloads->jobs();
  view.jobs.reserve(jobs.size());
  // Reversed like the history: the last job of the list is shown at the top.
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
    view.jobs.push_back(job_block(*it));
    // A single job that is no longer unfinished is enough to offer the button.
    if (!is_unfinished(view.jobs.back().state)) view.remove_finished = true;
  }
  view.history = history_rows(newest, shared.clock().unix_seconds());
  if (const auto& question = downloads.cancel_question()) view.cancel_question = cancel_question_text(question->name);
  return view;
}

std::string cancel_question_text(const std::string& name) {
  return "Download von " + name + " abbrechen? Bereits geladene Daten werden gelöscht.";
}

}  // namespace ludorin

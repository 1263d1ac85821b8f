#pragma once
// What the downloads tab shows: the throughput figures, the speed limit, one
// block per job and the history, as plain data built from the tab's model.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "download/download_job.h"
#include "download/throughput_view.h"

namespace ludorin {

class DownloadsModel;

inline constexpr const char* kNoJobsText = "Keine aktiven Downloads.";
inline constexpr const char* kRemoveFinishedLabel = "Fertige entfernen";
inline constexpr const char* kHistoryHeading = "Verlauf";
inline constexpr const char* kSpeedLimitLabel = "Speed-Limit:";
inline constexpr const char* kSpeedLimitHint = "(0 = unbegrenzt)";
inline constexpr std::uint64_t kSpeedLimitMaxKib = 10'000'000;
inline constexpr std::size_t kHistoryRowsShown = 50;

// A button of the speed-limit row and the value it sets.
struct SpeedLimitButton {
  std::string label;
  std::uint64_t kib = 0;
  bool operator==(const SpeedLimitButton&) const = default;
};
const std::array<SpeedLimitButton, 3>& speed_limit_buttons();

enum class JobAction { Pause, Resume, Cancel, Retry };

struct JobButton {
  JobAction action;
  std::string label;
  bool operator==(const JobButton&) const = default;
};

struct JobBlock {
  std::shared_ptr<DownloadJob> job;  // what the buttons act on
  std::string name;
  DownloadState state = DownloadState::Waiting;
  std::string state_label;
  // From the right edge of the row leftwards.
  std::vector<JobButton> buttons;
  float fraction = 0;          // of the progress bar, 0 … 1
  std::string progress_label;  // "{percent}%"
  std::string details;
};

struct HistoryRow {
  std::string name;
  std::string size;
  std::string speed;   // "Ø {speed}/s"
  std::string status;  // "OK vor 5 Min.", "Fehler gerade eben", "Abgebrochen vor 1 Std."
  bool operator==(const HistoryRow&) const = default;
};

struct DownloadsView {
  std::array<ThroughputFigure, 4> figures;
  std::uint64_t speed_limit_kib = 0;
  std::vector<JobBlock> jobs;  // newest first
  bool remove_finished = false;
  std::vector<HistoryRow> history;  // newest first, at most kHistoryRowsShown
  // The open question of "Abbrechen"; its buttons are kCancelConfirmLabel and
  // kKeepLoadingLabel.
  std::optional<std::string> cancel_question;
};

inline constexpr const char* kCancelConfirmLabel = "Abbrechen";
inline constexpr const char* kKeepLoadingLabel = "Weiterladen";
// "Download von {name} abbrechen? Bereits geladene Daten werden gelöscht."
std::string cancel_question_text(const std::string& name);

// "Wartet", "Lädt", …, "Fehler: {message}".
std::string download_state_label(const JobStatus& status);
std::vector<JobButton> job_buttons(DownloadState state);

// The block of one job from a copy of its state and counters.
JobBlock job_block(std::shared_ptr<DownloadJob> job, const JobStatus& status, std::uint64_t done_bytes,
                   double speed);
// Reads the job's state, counters and speed, each once.
JobBlock job_block(std::shared_ptr<DownloadJob> job);

// "OK", "Fehler" or "Abgebrochen".
std::string history_outcome(const DownloadRecord& record);
// `now` in whole seconds since 1970, for the relative finishing time.
HistoryRow history_row(const DownloadRecord& record, std::uint64_t now);
// The newest records first, at most kHistoryRowsShown.
std::vector<HistoryRow> history_rows(const std::vector<DownloadRecord>& history, std::uint64_t now);

DownloadsView downloads_view(const DownloadsModel& downloads);

}  // namespace ludorin

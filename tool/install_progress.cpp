/*
 * Turns snapshots of the running jobs into text for a terminal or a log. Each update first prints
 * a line for every job whose state changed, then adds up bytes and speed over all jobs and shows
 * one progress text while at least one is downloading. On a terminal that text is redrawn in
 * place, and the line has to be erased before anything else is printed. Elsewhere, remembered
 * figures from the last printed line decide whether a new one is due.
 */
#include "tool/install_progress.h"

#include <algorithm>
#include <cmath>

#include "core/error_in_german.h"
#include "core/format.h"
#include "core/text.h"

namespace ludorin::tool {

namespace {

// Dropping the fraction, so 100 % means everything is there.
std::uint64_t percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0 || done >= total) return 100;
  // Computed in floating point because done * 100 could overflow 64 bits. The cap at 99 holds even
  // if the division rounds up: 999 of 1000 gives 99.9 and shows as 99.
  return std::min<std::uint64_t>(
      99, static_cast<std::uint64_t>(static_cast<long double>(done) * 100 / static_cast<long double>(total)));
}

constexpr const char* kSeparator = "  ·  ";
// Back to the start of the line and everything after the cursor erased.
constexpr const char* kRedraw = "\r\x1b[K";

}  // namespace

std::string state_label(DownloadState state, const std::string& message) {
  switch (state) {
    case DownloadState::Waiting: return "Wartet";
    case DownloadState::Downloading: return "Lädt";
    case DownloadState::Paused: return "Pausiert";
    case DownloadState::Installing: return "Installiert";
    case DownloadState::Done: return "Fertig";
    case DownloadState::Failed: return "Fehler: " + error_in_german(message);
    case DownloadState::Cancelled: return "Abgebrochen";
  }
  return "";
}

std::string progress_text(std::uint64_t done, std::uint64_t total, bool transferring, double speed) {
  std::string text = std::to_string(percent(done, total)) + "%" + kSeparator + format_size(done) + " von " +
                     format_size(total);
  if (!transferring) return text;
  text += kSeparator + format_size(speed) + "/s";
  // Guards the division: at a speed of 0 or near it there is no usable estimate. With 3000 bytes
  // left at 1000 bytes per second the text ends in the duration for 3 seconds.
  if (speed > 1.0) {
    const std::uint64_t left = done < total ? total - done : 0;
    text += std::string(kSeparator) + "noch " +
            format_duration(static_cast<std::uint64_t>(static_cast<double>(left) / speed));
  }
  return text;
}

void ProgressReport::clear_live_line() {
  // Written only after a redrawn line, so the escape sequence never reaches a log.
  if (live_line_) out_ << kRedraw;
  live_line_ = false;
}

void ProgressReport::update(const std::vector<JobSnapshot>& jobs, std::chrono::steady_clock::time_point now) {
  // Jobs are told apart by position alone, so callers must keep their order between updates. New
  // slots are empty and differ from every state, which makes the first update print each job once.
  shown_states_.resize(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (shown_states_[i] == jobs[i].state) continue;
    shown_states_[i] = jobs[i].state;
    clear_live_line();
    out_ << printable(jobs[i].name) << ": " << printable(state_label(jobs[i].state, jobs[i].message)) << "\n";
  }

  std::uint64_t done = 0, total = 0;
  double speed = 0;
  bool transferring = false;
  for (const JobSnapshot& j : jobs) {
    // Clamped per job, so one that reports more than its total cannot hide bytes another still
    // lacks.
    done += std::min(j.done, j.total);
    total += j.total;
    if (j.state == DownloadState::Downloading) {
      transferring = true;
      speed += j.speed;
    }
  }
  if (!transferring) {
    // Progress belongs to transfers; states say the rest.
    clear_live_line();
    out_.flush();
    return;
  }

  const std::string text = progress_text(done, total, transferring, speed);
  if (terminal_) {
    out_ << kRedraw << text;
    live_line_ = true;
  } else {
    const std::uint64_t tenth = percent(done, total) / 10;
    // 37 % is tenth 3, so the next line by this rule comes at 40 %. A percentage that falls back
    // prints nothing here.
    const bool new_tenth = !plain_any_ || tenth > plain_tenth_;
    // A stalled transfer does not repeat its line, since the byte count must have changed too.
    const bool interval = now - plain_at_ >= kPlainInterval && done != plain_done_;
    if (new_tenth || interval) {
      out_ << text << "\n";
      plain_any_ = true;
      plain_tenth_ = tenth;
      plain_done_ = done;
      plain_at_ = now;
    }
  }
  out_.flush();
}

void ProgressReport::finish() {
  clear_live_line();
  out_.flush();
}

}  // namespace ludorin::tool

#pragma once

namespace ludorin {

// The life of one download job.
enum class DownloadState { Waiting, Downloading, Paused, Installing, Done, Failed, Cancelled };

// Waiting, downloading, paused or installing: the job still owns its entry.
constexpr bool is_unfinished(DownloadState s) {
  return s == DownloadState::Waiting || s == DownloadState::Downloading || s == DownloadState::Paused ||
         s == DownloadState::Installing;
}

}  // namespace ludorin

#pragma once
// The worker behind one entry's update check.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "download/download_manager.h"
#include "core/running_ids.h"
#include "server/update_status.h"

namespace ludorin {

// Copies of everything the check reads, taken when it starts.
struct UpdateCheck {
  std::string server;  // as configured in the entry's update source
  std::string id;
  std::vector<std::string> trusted_keys;
  std::string installed_version;
  std::filesystem::path install_dir;
  bool auto_install = false;
  bool keep_previous = false;
  // Where the newest signed releases seen are kept; none: not remembered.
  std::optional<DataDir> memory;
  std::uint64_t now = 0;         // seconds since 1970, for the stale warning
  std::uint64_t stale_days = 0;  // 0: no stale warning
};

// Fetches and verifies the server's release and, when automatic
// installation is on and neither a job of the entry is unfinished nor its
// program running, queues the newer release. Returns the entry's new
// status; a check stopped because App goes queues nothing and returns none.
std::optional<UpdateStatus> check_entry_update(const UpdateCheck& check, DownloadManager& downloads,
                                               RunningIds& running, std::stop_token stop);

}  // namespace ludorin

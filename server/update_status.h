#pragma once
// The result of the update check for one entry.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/paths.h"
#include "platform/error.h"
#include "server/release.h"

namespace ludorin {

struct UpdateStatus {
  // OlderThanSeen: the server's signed release is older than one it (or
  // someone in its place) served before; it is not offered.
  enum class Kind { Checking, UpToDate, Available, CheckFailed, OlderThanSeen };
  Kind kind = Kind::Checking;
  std::string server;  // Available: where the newer release lies
  // CheckFailed: the whole error chain; OlderThanSeen: the row's text.
  std::string error;
  // Available: verified, so it installs without a second fetch; shared, as
  // the details panel copies the status every frame.
  std::shared_ptr<const Release> release;
  // The server's newest release is older than the configured number of
  // days: it may be stuck. Shown beside any result but a failure.
  std::string warning;
};

// What the check makes of a fetched and verified release.
struct UpdateJudgement {
  std::string server;             // the entry's server text
  std::string installed_version;
  const DataDir* memory = nullptr;  // where the newest releases seen are kept; null: nowhere
  std::uint64_t now = 0;            // seconds since 1970
  std::uint64_t stale_days = 0;     // 0: no warning
};
UpdateStatus judge_update(const UpdateJudgement& judgement, Result<Release> release);

// After a rescan: drops the status of every entry whose installed version
// is not what it was (installed, updated, rolled back or removed, by this
// window or by anyone else), so no row offers what is already there.
void drop_changed_statuses(std::map<std::string, UpdateStatus>& statuses,
                           const std::map<std::string, std::string>& versions_before,
                           const std::map<std::string, std::string>& versions_after);

}  // namespace ludorin

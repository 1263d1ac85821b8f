/*
 * Turns the outcome of a release fetch into the status of an entry, and after a rescan discards
 * statuses that no longer apply. Failure is settled first, then the memory of releases seen, then
 * the version comparison. Each early return leaves `release` unset, so a status from here holds
 * one only when it is Available.
 */
#include "server/update_status.h"

#include "server/releases_seen.h"
#include "server/version_order.h"

namespace ludorin {

UpdateStatus judge_update(const UpdateJudgement& judgement, Result<Release> release) {
  if (!release) return {UpdateStatus::Kind::CheckFailed, "", release.error().text()};
  UpdateStatus status;
  // Set ahead of the returns below, so the warning goes with every result except a failed check.
  if (auto stale = stale_release_warning(*release, judgement.now, judgement.stale_days)) status.warning = *stale;
  if (judgement.memory != nullptr) {
    // Runs before the version comparison, so a release that is not newer than the installed one is
    // passed to the memory as well.
    const ReleaseMemory memory = remember_release(*judgement.memory, judgement.server, *release);
    if (memory.newer_seen) {
      status.kind = UpdateStatus::Kind::OlderThanSeen;
      status.error = older_release_text(release->version);
      return status;
    }
  }
  // Equal or older: no downgrade is offered.
  if (compare_versions(release->version, judgement.installed_version) != std::strong_ordering::greater) {
    status.kind = UpdateStatus::Kind::UpToDate;
    return status;
  }
  status.kind = UpdateStatus::Kind::Available;
  status.server = judgement.server;
  // The move empties *release, so nothing may read it after this line.
  status.release = std::make_shared<const Release>(std::move(*release));
  return status;
}

void drop_changed_statuses(std::map<std::string, UpdateStatus>& statuses,
                           const std::map<std::string, std::string>& versions_before,
                           const std::map<std::string, std::string>& versions_after) {
  std::erase_if(statuses, [&](const auto& item) {
    const auto before = versions_before.find(item.first);
    const auto after = versions_after.find(item.first);
    const bool had = before != versions_before.end(), has = after != versions_after.end();
    // An entry in only one map was installed or removed and loses its status; one in neither map
    // keeps it.
    if (had != has) return true;
    return had && before->second != after->second;
  });
}

}  // namespace ludorin

#include "app/update_check.h"

#include "install/plan_install.h"
#include "server/server_address.h"
#include "server/verified_release.h"
#include "server/version_order.h"

namespace ludorin {

namespace {

UpdateStatus update_status_for(const UpdateCheck& check, Result<Release> release) {
  if (!release) return {UpdateStatus::Kind::CheckFailed, "", release.error().text()};
  // Equal or older: no downgrade is offered.
  if (compare_versions(release->version, check.installed_version) != std::strong_ordering::greater)
    return {UpdateStatus::Kind::UpToDate};
  return {UpdateStatus::Kind::Available, check.server, "", std::make_shared<const Release>(std::move(*release))};
}

// Each shared set is asked under its own lock, one after the other.
bool may_install_now(const std::string& id, DownloadManager& downloads, RunningIds& running) {
  if (running.lock()->contains(id)) return false;
  return !downloads.has_unfinished_job(id);
}

}  // namespace

std::optional<UpdateStatus> check_entry_update(const UpdateCheck& check, DownloadManager& downloads,
                                               RunningIds& running, std::stop_token stop) {
  auto release = fetch_verified_release(parse_server_address(check.server), check.id, check.trusted_keys,
                                        [&stop] { return stop.stop_requested(); });
  UpdateStatus status = update_status_for(check, std::move(release));
  if (stop.stop_requested()) return std::nullopt;
  if (status.kind == UpdateStatus::Kind::Available && check.auto_install &&
      may_install_now(check.id, downloads, running)) {
    // A release that cannot be planned stays offered; the button shows why.
    // A job queued for the id since the test above makes the queue refuse.
    if (auto request = plan_install(check.install_dir, check.server, *status.release, check.keep_previous))
      downloads.enqueue_install(std::move(*request));
  }
  return status;
}

}  // namespace ludorin

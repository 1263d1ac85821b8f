#include "app/update_check.h"

#include "install/plan_install.h"
#include "server/server_address.h"
#include "server/verified_release.h"

namespace ludorin {

namespace {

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
  const UpdateJudgement judgement{check.server, check.installed_version,
                                  check.memory ? &*check.memory : nullptr, check.now, check.stale_days};
  UpdateStatus status = judge_update(judgement, std::move(release));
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

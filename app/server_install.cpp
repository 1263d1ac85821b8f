/*
 * Carries one install click from the server to the download queue: fetch and verify, compare with
 * the releases seen, plan, enqueue. The first step that fails skips the rest, and its error text
 * becomes both the notice and the returned reason.
 */
#include "app/server_install.h"

#include "core/format.h"
#include "install/plan_install.h"
#include "server/releases_seen.h"
#include "server/server_address.h"
#include "server/verified_release.h"

namespace ludorin {

std::string queued_notice_text(const std::string& name, std::uint64_t bytes) {
  return name + ": " + format_size(bytes) + " werden geladen";
}

std::string refusal_notice_text(const ServerInstall& work, const std::string& reason) {
  return work.name + (work.update ? ": Update abgelehnt: " : ": Installation abgelehnt: ") + reason;
}

std::optional<std::string> install_from_server(const ServerInstall& work, DownloadManager& downloads, Inbox& inbox,
                                               std::stop_token stop) {
  auto request = fetch_verified_release(parse_server_address(work.server), work.id, work.trusted_keys,
                                        [&stop] { return stop.stop_requested(); })
                     .and_then([&](const Release& release) -> Result<InstallRequest> {
                       // This comes before planning, so a release refused here never gets a plan.
                       if (work.memory)
                         if (auto checked = check_not_older_than_seen(*work.memory, work.server, release); !checked)
                           return fail(checked.error());
                       return plan_install(work.install_dir, work.server, release, work.keep_previous);
                     });
  // Tested before the error is looked at: a stop makes the fetch fail too, and that must not be
  // reported as a refusal. The caller gets nullopt for a stop as well as for a success.
  if (stop.stop_requested()) return std::nullopt;
  std::optional<std::string> refusal;
  if (!request) {
    refusal = request.error().text();
    inbox.post(QueuedNotice{refusal_notice_text(work, *refusal), true});
  } else {
    // Name and size are copied out first because the request is moved into the queue call below.
    const std::string name = request->release.name;
    const std::uint64_t bytes = request->fetch_bytes();
    // Null when a job for the id became unfinished since the click (a
    // second click before this worker had queued): that job's own notice
    // stands, and nothing was queued here.
    if (downloads.enqueue_install(std::move(*request))) inbox.post(QueuedNotice{queued_notice_text(name, bytes), false});
  }
  return refusal;
}

}  // namespace ludorin

// The update check of installed entries and "Update installieren".
#include "app/library_model.h"
#include "app/library_view.h"
#include "app/update_check.h"
#include "install/plan_install.h"

namespace ludorin {

void LibraryModel::start_update_checks(std::optional<std::string> id) {
  ++update_check_runs_;
  for (const LibraryEntry& e : entries()) {
    if (e.source != EntrySource::Installed || !e.update || (id && e.id != *id)) continue;
    // Replaces any earlier status; a check still running for the id stores
    // its result too, and the last to end decides.
    update_statuses_[e.id] = UpdateStatus{UpdateStatus::Kind::Checking};
    UpdateCheck check{e.update->server,           e.id,
                      services_.config.trusted_keys,       e.version,
                      services_.config.install_dir,        services_.config.auto_install_updates,
                      services_.config.keep_previous_version, services_.data_dir,
                      services_.clock().unix_seconds(),     services_.config.stale_release_days};
    services_.tasks.start("update-check", [check = std::move(check), downloads = services_.downloads, running = services_.running_ids,
                                  inbox = services_.inbox](std::stop_token stop) {
      if (auto status = check_entry_update(check, *downloads, *running, stop))
        inbox->post(UpdateChecked{check.id, std::move(*status)});
    });
  }
  services_.repaint();  // the spinners show at once
}

std::optional<UpdateStatus> LibraryModel::update_status(const std::string& id) const {
  if (auto it = update_statuses_.find(id); it != update_statuses_.end()) return it->second;
  return std::nullopt;
}

void LibraryModel::take(UpdateChecked checked) { update_statuses_[checked.id] = std::move(checked.status); }

void LibraryModel::install_update(const std::string& id) {
  const auto status = update_status(id);
  if (!status || status->kind != UpdateStatus::Kind::Available || !status->release) return;
  // The running set's lock is let go before the job list's is taken.
  const bool running = is_running(id);
  if (running || services_.downloads->has_unfinished_job(id)) return;
  // Planning may read large installed files to find the chunks an update
  // can keep: not on the UI thread. A second click before the job is queued
  // plans again, and the queue takes only one job per entry.
  services_.tasks.start("update-install", [release = *status->release, server = status->server,
                                           install_dir = services_.config.install_dir,
                                           keep_previous = services_.config.keep_previous_version,
                                           downloads = services_.downloads, inbox = services_.inbox](std::stop_token stop) {
    auto request = plan_install(install_dir, server, release, keep_previous);
    if (stop.stop_requested()) return;
    if (!request) {
      inbox->post(QueuedNotice{release.name + ": Update abgelehnt: " + request.error().text(), true});
      return;
    }
    downloads->enqueue_install(std::move(*request));
  });
  services_.repaint();
}

}  // namespace ludorin

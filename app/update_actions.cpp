// The update check of installed entries and "Update installieren".
#include "app/app.h"
#include "app/library_view.h"
#include "app/update_check.h"
#include "install/plan_install.h"

namespace ludorin {

void App::start_update_checks(std::optional<std::string> id) {
  ++update_check_runs_;
  for (const LibraryEntry& e : library()) {
    if (e.source != EntrySource::Installed || !e.update || (id && e.id != *id)) continue;
    // Replaces any earlier status; a check still running for the id stores
    // its result too, and the last to end decides.
    update_statuses_[e.id] = UpdateStatus{UpdateStatus::Kind::Checking};
    UpdateCheck check{e.update->server,           e.id,
                      config_.trusted_keys,       e.version,
                      config_.install_dir,        config_.auto_install_updates,
                      config_.keep_previous_version, data_dir_,
                      clock().unix_seconds(),     config_.stale_release_days};
    tasks_.start("update-check", [check = std::move(check), downloads = downloads_, running = running_ids_,
                                  inbox = inbox_](std::stop_token stop) {
      if (auto status = check_entry_update(check, *downloads, *running, stop))
        inbox->post(UpdateChecked{check.id, std::move(*status)});
    });
  }
  context_.repaint();  // the spinners show at once
}

void App::take(UpdateChecked checked) { update_statuses_[checked.id] = std::move(checked.status); }

void App::install_update(const std::string& id) {
  const auto status = update_status(*this, id);
  if (!status || status->kind != UpdateStatus::Kind::Available || !status->release) return;
  // The running set's lock is let go before the job list's is taken.
  const bool running = running_ids_->lock()->contains(id);
  if (running || downloads_->has_unfinished_job(id)) return;
  auto request = plan_install(config_.install_dir, status->server, *status->release, config_.keep_previous_version);
  if (!request) {
    notify_error(status->release->name + ": Update abgelehnt: " + request.error().text());
    return;
  }
  downloads_->enqueue_install(std::move(*request));
  context_.repaint();
}

}  // namespace ludorin

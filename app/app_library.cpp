// Library actions of App: starting programs, opening folders, removing
// hand-added entries.
#include <algorithm>
#include <thread>

#include "app/app.h"
#include "core/paths.h"
#include "launch/play_session.h"
#include "launch/runners.h"

namespace ludorin {

void App::start_entry(const LibraryEntry& entry) {
  if (running_ids_->lock()->contains(entry.id)) {
    notify_error(entry.name + " läuft bereits");
    return;
  }
  const LaunchSettings settings{config_.linux_runner, config_.proton_path, data_dir() / "prefixes"};
  auto plan = plan_launch(entry, kThisOs, settings, runner_availability());
  if (!plan) {
    notify_error(plan.error().text());
    return;
  }
  auto process = start_planned(*plan);
  if (!process) {
    notify_error(process.error().text());
    return;
  }
  const auto started = clock().mono();
  running_ids_->lock()->insert(entry.id);
  record_start_saved(*state_, entry.id, clock().unix_seconds());
  std::thread(wait_for_exit,
              PlaySession{*process, entry.id, started, running_ids_, state_, context_.repaint, context_.clock})
      .detach();
}

void App::open_folder(const LibraryEntry& entry) {
  const auto file_manager = find_on_path("xdg-open");
  if (!file_manager) return;
  platform::start_detached({*file_manager, {entry.dir.string()}, {}, {}});
}

void App::remove_manual_entry(const std::string& id) {
  std::erase_if(config_.manual_entries, [&](const ManualEntry& m) { return m.id == id; });
  if (auto saved = save_config(config_); !saved)
    notify_error("Einstellungen nicht gespeichert: " + saved.error().text());
  apply_download_settings();
  library_view_.selected.reset();
  start_scan();
}

}  // namespace ludorin

#include "app/library_model.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/library_view.h"
#include "app/server_view.h"
#include "launch/play_results.h"
#include "launch/play_session.h"
#include "core/running_mark.h"
#include "platform/file_manager.h"
#include "platform/process_watch.h"

namespace ludorin {

LibraryModel::LibraryModel(Services& services, InstallFromServer install_from_server)
    : services_(services),
      install_from_server_(std::move(install_from_server)),
      // Its jobs run on the shared task runner, which is joined before this goes.
      list_([&tasks = services.tasks](std::string name, TaskRunner::Job job) { tasks.start(std::move(name), std::move(job)); },
            services.inbox) {}

// --- the scan ------------------------------------------------------------------

void LibraryModel::start_scan() {
  // A scan still running delivers under its own number, which is then no
  // longer the one waited for.
  const std::uint64_t scan = ++scans_started_;
  scan_waiting_ = scan;
  services_.repaint();  // the spinner shows at once
  services_.tasks.start("library-scan", [config = services_.config, scan, scanner = services_.context.scanner,
                                         inbox = services_.inbox](std::stop_token stop) mutable {
    auto entries = scanner(config, stop);
    if (stop.stop_requested()) return;  // App is going: nobody takes it
    inbox->post(ScanFinished{scan, std::move(entries)});
  });
}

void LibraryModel::take(ScanFinished scan) {
  if (scan.scan != scan_waiting_) return;
  const bool was_empty = entries().empty();
  // Whoever installed, updated, rolled back or removed a version meanwhile
  // (ludorin-tool too), its entry's status no longer fits.
  if (!was_empty) drop_changed_statuses(update_statuses_, installed_versions(entries()), installed_versions(scan.entries));
  set_library(std::move(scan.entries));
  scan_waiting_.reset();
  if (was_empty && services_.config.check_updates_on_start) start_update_checks();
}

void LibraryModel::set_library(std::vector<LibraryEntry> library) {
  library_ = make_library_snapshot(std::move(library));
  entry_index_.clear();
  const auto& entries = library_->entries;
  // The first of a repeated id wins, as a search from the front finds.
  for (std::size_t i = 0; i < entries.size(); ++i) entry_index_.emplace(entries[i].id, i);
}

const LibraryEntry* LibraryModel::find_entry(const std::string& id) const {
  const auto it = entry_index_.find(id);
  return it == entry_index_.end() ? nullptr : &library_->entries[it->second];
}

void LibraryModel::take(InstallCompleted) {
  update_statuses_.clear();
  // What a finished check found may have been installed over; a running
  // check or repair plan still delivers.
  std::erase_if(file_checks_, [](const auto& item) { return !item.second.under_way(); });
  start_scan();
}

// --- starting --------------------------------------------------------------------

void LibraryModel::start_entry(const LibraryEntry& entry) {
  if (is_running(entry.id)) {
    services_.notify_error(entry.name + " läuft bereits");
    return;
  }
  const LaunchSettings settings{services_.config.linux_runner, services_.config.proton_path, services_.data_dir.root() / "prefixes"};
  auto plan = plan_launch(entry, kThisOs, settings, runner_availability());
  if (!plan) {
    services_.notify_error(plan.error().text());
    return;
  }
  auto process = start_planned(*plan);
  if (!process) {
    services_.notify_error(process.error().text());
    return;
  }
  const auto started = services_.clock().mono();
  services_.running_ids->lock()->insert(entry.id);
  record_start_saved(*services_.state, services_.data_dir, entry.id, services_.clock().unix_seconds());
  services_.repaint();  // "Läuft …" and the running mark show at once
  // The watcher counts the time also when this window is gone; without it
  // (not installed beside the program) the window waits itself.
  const auto self = platform::own_executable();
  auto watcher = self ? start_watcher(watcher_beside(*self), services_.data_dir, entry.id, *process, services_.clock())
                      : Result<platform::Process>(fail(self.error()));
  if (watcher) {
    services_.tasks.start("wait-" + std::to_string(process->pid()),
                 [program = *process, watcher = *watcher,
                  follow = PlayFollow{entry.id, services_.data_dir, services_.running_ids, services_.state, services_.context.repaint}](
                     std::stop_token stop) { follow_started_play(program, watcher, follow, stop); });
    return;
  }
  PlaySession session{*process,         entry.id,       started,
                      services_.running_ids,     services_.state,         services_.data_dir,
                      services_.context.repaint, services_.context.clock, take_running_mark(services_.data_dir.running_path(), entry.id)};
  services_.tasks.start("wait-" + std::to_string(process->pid()),
               [session](std::stop_token stop) { wait_for_exit(session, stop); });
}

void LibraryModel::follow_running_plays() {
  for (RunningPlay& play : settle_plays(services_.data_dir, *services_.state)) {
    services_.running_ids->lock()->insert(play.id);
    services_.tasks.start("follow-" + play.name,
                 [play, follow = PlayFollow{play.id, services_.data_dir, services_.running_ids, services_.state, services_.context.repaint}](
                     std::stop_token stop) { follow_running_play(play, follow, stop); });
  }
}

void LibraryModel::open_folder(const LibraryEntry& entry) {
  auto process = platform::start_process(platform::show_folder_request(entry.dir));
  if (!process) return;
  // Only reaps it; the file manager is handed the folder and the starter
  // ends.
  services_.tasks.start("open-folder", [p = *process](std::stop_token stop) { (void)platform::wait_for_process(p, stop); });
}

void LibraryModel::remove_manual_entry(const std::string& id) {
  std::erase_if(services_.config.manual_entries, [&](const ManualEntry& m) { return m.id == id; });
  services_.save_live_config();
  services_.apply_download_settings();
  view_state_.selected.reset();
  start_scan();
}

void LibraryModel::select_entry(const std::string& id) {
  view_state_.selected = id;
  services_.repaint();
}

void LibraryModel::set_filter(LibraryFilter filter) {
  view_state_.filter = filter;
  services_.repaint();
}

void LibraryModel::move_selection(int step) {
  const auto& list = rows().rows;
  if (list.empty() || step == 0) return;
  const auto& selected = view_state_.selected;
  auto it = std::find_if(list.begin(), list.end(), [&](const LibraryRow& r) { return r.id == selected; });
  std::ptrdiff_t index;
  if (it == list.end()) index = step > 0 ? 0 : static_cast<std::ptrdiff_t>(list.size()) - 1;
  else index = std::clamp<std::ptrdiff_t>((it - list.begin()) + step, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
  select_entry(std::string(list[static_cast<std::size_t>(index)].id));
  view_state_.scroll_to_selected = true;
}

void LibraryModel::start_selected() {
  const auto view = details_view(*this);
  if (!view || !view->start_enabled) return;
  if (const LibraryEntry* entry = find_entry(view->id)) start_entry(LibraryEntry(*entry));
}

void LibraryModel::clear_search() {
  view_state_.search_text.clear();
  services_.repaint();
}

}  // namespace ludorin

// Library actions of App: starting programs, opening folders, removing
// hand-added entries.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/library_view.h"
#include "launch/play_results.h"
#include "launch/play_session.h"
#include "core/running_mark.h"
#include "platform/file_manager.h"
#include "platform/process_watch.h"

namespace ludorin {

// The order is check, plan, process, mark: a refusal, a plan that fails or a process that does not
// start ends in an error notice, with nothing marked as running and no start recorded.
void App::start_entry(const LibraryEntry& entry) {
  if (running_ids_->lock()->contains(entry.id)) {
    notify_error(entry.name + " läuft bereits");
    return;
  }
  const LaunchSettings settings{config_.linux_runner, config_.proton_path, data_dir_.root() / "prefixes"};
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
  // Read before the watcher is tried, so the time spent on a failed attempt still lies within the
  // session the window then waits for.
  const auto started = clock().mono();
  // From here on the check at the top turns away a second start of the same entry.
  running_ids_->lock()->insert(entry.id);
  record_start_saved(*state_, data_dir_, entry.id, clock().unix_seconds());
  context_.repaint();  // "Läuft …" and the running mark show at once
  // The watcher counts the time also when this window is gone; without it
  // (not installed beside the program) the window waits itself.
  const auto self = platform::own_executable();
  // An unknown own path is turned into a failed result too, so both ways of having no watcher
  // reach the same fallback below.
  auto watcher = self ? start_watcher(watcher_beside(*self), data_dir_, entry.id, *process, clock())
                      : Result<platform::Process>(fail(self.error()));
  if (watcher) {
    tasks_.start("wait-" + std::to_string(process->pid()),
                 [program = *process, watcher = *watcher,
                  follow = PlayFollow{entry.id, data_dir_, running_ids_, state_, context_.repaint}](
                     std::stop_token stop) { follow_started_play(program, watcher, follow, stop); });
    return;
  }
  PlaySession session{*process,         entry.id,       started,
                      running_ids_,     state_,         data_dir_,
                      context_.repaint, context_.clock, take_running_mark(data_dir_.running_path(), entry.id)};
  tasks_.start("wait-" + std::to_string(process->pid()),
               [session](std::stop_token stop) { wait_for_exit(session, stop); });
}

// Takes up the plays that settle_plays hands back. Each id is marked as running before its follow
// task starts, so start_entry refuses that entry from then on.
void App::follow_running_plays() {
  for (RunningPlay& play : settle_plays(data_dir_, *state_)) {
    running_ids_->lock()->insert(play.id);
    tasks_.start("follow-" + play.name,
                 [play, follow = PlayFollow{play.id, data_dir_, running_ids_, state_, context_.repaint}](
                     std::stop_token stop) { follow_running_play(play, follow, stop); });
  }
}

void App::open_folder(const LibraryEntry& entry) {
  auto process = platform::start_process(platform::show_folder_request(entry.dir));
  if (!process) return;
  // Only reaps it; the file manager is handed the folder and the starter
  // ends.
  tasks_.start("open-folder", [p = *process](std::stop_token stop) { (void)platform::wait_for_process(p, stop); });
}

// An id without a manual entry erases nothing, but the save, the cleared selection and the scan
// still happen.
void App::remove_manual_entry(const std::string& id) {
  std::erase_if(config_.manual_entries, [&](const ManualEntry& m) { return m.id == id; });
  // A failed save raises a notice and does not put the entry back into config_.
  save_live_config();
  apply_download_settings();
  library_view_.selected.reset();
  start_scan();
}

void App::select_entry(const std::string& id) {
  library_view_.selected = id;
  context_.repaint();
}

void App::set_filter(LibraryFilter filter) {
  library_view_.filter = filter;
  context_.repaint();
}

// Moves within the rows as currently listed and stops at both ends instead of wrapping. With 5
// rows and index 3 selected, a step of 4 gives 7 and is clamped to 4.
void App::move_selection(int step) {
  const auto& rows = library_rows().rows;
  if (rows.empty() || step == 0) return;
  const auto& selected = library_view_.selected;
  // An empty selection equals no row id, so it is handled like a selected entry that is not among
  // the rows: a step down begins at the first row, a step up at the last.
  auto it = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == selected; });
  std::ptrdiff_t index;
  if (it == rows.end()) index = step > 0 ? 0 : static_cast<std::ptrdiff_t>(rows.size()) - 1;
  else index = std::clamp<std::ptrdiff_t>((it - rows.begin()) + step, 0, static_cast<std::ptrdiff_t>(rows.size()) - 1);
  select_entry(std::string(rows[static_cast<std::size_t>(index)].id));
  library_view_.scroll_to_selected = true;
}

// Goes by the same start_enabled flag as the details view, so an entry that view does not let
// start is not started here either.
void App::start_selected() {
  const auto view = details_view(*this);
  if (!view || !view->start_enabled) return;
  // The entry is copied, so start_entry works on its own object and not on one inside the
  // library's list.
  if (const LibraryEntry* entry = find_entry(view->id)) start_entry(LibraryEntry(*entry));
}

void App::clear_search() {
  library_view_.search_text.clear();
  context_.repaint();
}

}  // namespace ludorin

#pragma once
// What every tab model shares, owned by App: the settings, the state, the
// running set, the download manager, the task runner, the inbox, the repaint
// and the page the window shows. A tab model reaches these here and keeps
// only its own view state.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/click_guard.h"
#include "app/file_check.h"
#include "app/inbox.h"
#include "app/repaint_scheduler.h"
#include "app/tab.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/paths.h"
#include "core/running_ids.h"
#include "core/state.h"
#include "core/task_runner.h"
#include "download/download_manager.h"
#include "library/library_entry.h"
#include "platform/double_click.h"

namespace ludorin {

// What the GUI shell hands to App.
struct AppContext {
  // The data directory, resolved once at startup.
  std::filesystem::path data_dir;
  // Wakes the frame loop for a new frame soon; safe from any thread.
  std::function<void()> repaint = [] {};
  const Clock* clock = &system_clock();
  // Builds the library from a copy of the settings, on the scan thread. The
  // token is stopped when App goes away; the result is unused then.
  std::function<std::vector<LibraryEntry>(const Config&, std::stop_token)> scanner;  // empty: scan_library
  std::chrono::milliseconds double_click_time = platform::double_click_time();
  // Hashes an installed version against its index, on the check's thread;
  // empty: check_install.
  InstallChecker install_checker;
};

class Services {
 public:
  // Reads the settings and the state and restores the download queue; what
  // could not be read is reported in `startup_problem`.
  explicit Services(AppContext context);
  // Stops every background job and waits for it.
  ~Services() { tasks.stop_and_join(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const Clock& clock() const { return *context.clock; }
  // Asks for a frame soon; safe from any thread.
  void repaint() const { context.repaint(); }
  void repaint_within(std::chrono::steady_clock::duration delay) const { scheduler->within(delay); }
  // Through the inbox like a worker's notice, so the order of all of them holds.
  void notify_error(std::string text) const { inbox->post(QueuedNotice{std::move(text), true}); }
  void notify_info(std::string text) const { inbox->post(QueuedNotice{std::move(text), false}); }
  // The rest of a double click after an action that changed what lies under
  // the pointer does nothing.
  void hold_back_double_click() { click_guard.arm(clock().mono(), context.double_click_time); }
  // Shows a page that has nothing to do on entering it (not "Server").
  void show(Tab page) {
    tab = page;
    repaint();
  }
  // Writes the live settings for every action that changed them; a failure
  // becomes the notice "Einstellungen nicht gespeichert: {error}".
  bool save_live_config() const;
  // Applies the live settings' download limits to the download manager.
  void apply_download_settings() const;
  // The shared state as the views show it: a fresh copy when its lock is
  // free, otherwise the last one, so no frame waits for a save to reach the
  // disk.
  const State& state_snapshot() const;

  AppContext context;
  DataDir data_dir;
  std::shared_ptr<RepaintScheduler> scheduler;
  std::shared_ptr<RunningIds> running_ids;
  std::shared_ptr<Inbox> inbox;
  Config config;  // the live settings
  std::shared_ptr<SharedState> state;
  std::shared_ptr<DownloadManager> downloads;
  std::optional<std::string> startup_problem;
  Tab tab = Tab::Library;
  ClickGuard click_guard;

 private:
  mutable State state_snapshot_;

 public:
  // Last, so its jobs are stopped and joined before anything they use goes.
  TaskRunner tasks;
};

}  // namespace ludorin

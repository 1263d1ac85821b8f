#pragma once
// The application state of the user-interface thread and its per-frame
// update. Drawing lives in app/ui; everything here runs without a window.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/click_guard.h"
#include "app/file_check.h"
#include "app/inbox.h"
#include "app/library_list.h"
#include "app/library_view_state.h"
#include "app/notices.h"
#include "app/repaint_scheduler.h"
#include "app/settings_form.h"
#include "app/tab.h"
#include "core/clock.h"
#include "core/config.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/task_runner.h"
#include "download/download_manager.h"
#include "library/library_entry.h"
#include "platform/double_click.h"
#include "server/update_status.h"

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

// "Abbrechen" of a job that has fetched data waits for this answer.
struct CancelQuestion {
  std::shared_ptr<DownloadJob> job;
  std::string name;
};

inline constexpr std::size_t kSpeedSampleCapacity = 120;
inline constexpr std::chrono::milliseconds kSampleInterval{500};

class App {
 public:
  // The startup sequence: settings, state, shared containers, first scan.
  explicit App(AppContext context);
  // Stops every background job and waits for it: a started program keeps
  // running, unwatched.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Everything a frame does before drawing: takes what the workers posted
  // to the inbox, retires an expired notice and samples the throughput.
  // Drawing then only reads.
  void begin_frame();

  // --- notices -------------------------------------------------------------
  void notify_error(std::string text);
  void notify_info(std::string text);
  // The shown notice; begin_frame drops it once it is 6 seconds old.
  const Notice* current_notice() const { return notice_ ? &*notice_ : nullptr; }

  // --- tabs ----------------------------------------------------------------
  Tab tab() const { return tab_; }
  void select_tab(Tab tab);

  // --- the pointer -------------------------------------------------------------
  // The rest of a double click after an action that changed what lies under
  // the pointer does nothing: the window passes the left button through here
  // before the widgets see it.
  bool filter_mouse_button(bool down) { return click_guard_.filter(down, clock().mono()); }
  void hold_back_double_click() { click_guard_.arm(clock().mono(), context_.double_click_time); }

  // --- library -------------------------------------------------------------
  void start_scan();
  bool scan_running() const { return scan_waiting_.has_value(); }
  const std::vector<LibraryEntry>& library() const { return library_->entries; }
  // The library as shared with the filter job.
  const std::shared_ptr<const LibrarySnapshot>& library_snapshot() const { return library_; }
  const LibraryEntry* find_entry(const std::string& id) const;
  void start_entry(const LibraryEntry& entry);
  // Programs whose watchers a window before this one started: running
  // again, and their time counted when they end.
  void follow_running_plays();
  void open_folder(const LibraryEntry& entry);
  // "Aus Bibliothek entfernen" of a hand-added program.
  void remove_manual_entry(const std::string& id);

  LibraryViewState& library_view_state() { return library_view_; }
  const LibraryViewState& library_view_state() const { return library_view_; }
  // Each entry's name lower-cased once, when its scan result arrived.
  const std::vector<std::string>& lowered_names() const { return library_->lowered_names; }
  // The library list's rows, rebuilt only when what they show changes; with a
  // large library the previous rows until the filter job has delivered.
  const LibraryListView& library_rows() { return library_list_.view(*this); }
  std::uint64_t library_list_rebuilds() const { return library_list_.rebuilds(); }
  // The rows shown are older than the state: the filter job has not delivered.
  bool library_filtering() const { return library_list_.filtering(); }

  // Keyboard and mouse actions of the library tab.
  void select_entry(const std::string& id);
  void set_filter(LibraryFilter filter);
  // Moves the selection `step` rows through the visible list (from no
  // selection: to the first row going down, the last going up).
  void move_selection(int step);
  // Starts the selected entry when its start button would be enabled.
  void start_selected();
  void clear_search();

  // --- installed entries -------------------------------------------------------
  // "Vorherige Version": the current and the previous version change places.
  void restore_previous_version(const std::string& id);
  // "Deinstallieren" asks first; only a confirming answer removes.
  void ask_uninstall(const std::string& id);
  void answer_uninstall(bool confirmed);
  // Removes the installation on the task runner; the entry shows it as being
  // removed until the next frame after it is done.
  void uninstall_entry(const std::string& id);
  bool being_removed(const std::string& id) const;

  // --- checking installed files ----------------------------------------------
  // "Dateien prüfen": hashes the entry's installed files against their index
  // on the task runner. One check per entry at a time; nothing while a job
  // of the entry is unfinished or its installation is being removed.
  void check_files(const std::string& id);
  // "Abbrechen" of a running check: it ends at its next block and is gone.
  void cancel_file_check(const std::string& id);
  // "Reparieren": fetches the release of the entry's update server, plans
  // the repair of exactly the damaged files of the last check and queues
  // it, on the task runner. Not while the entry runs or is busy.
  void repair_files(const std::string& id);
  // "Aktualisieren" after a repair was refused because the server serves a
  // newer version: that release is installed as from the server tab.
  void update_instead_of_repair(const std::string& id);
  // The entry's running or last check; null: none.
  const FileCheck* file_check(const std::string& id) const;

  // --- update checks and catalogs --------------------------------------------
  // The last status of each entry's update check, by id.
  const std::map<std::string, UpdateStatus>& update_statuses() const { return update_statuses_; }
  // Checks every installed entry with an update source, or only the one
  // with this id; each on a job of its own, its status Checking until then.
  void start_update_checks(std::optional<std::string> id = std::nullopt);
  // "Update installieren": plans the release the check kept and queues it.
  // Does nothing unless the entry's status offers one and its button would
  // be enabled; a plan that fails becomes an error notice.
  void install_update(const std::string& id);
  std::uint64_t update_check_runs() const { return update_check_runs_; }
  // Fetches every server's catalog on a job of its own; does nothing while
  // a refresh runs. "Aktualisieren" forgets the refusals of earlier
  // installs; entering the tab keeps them, or the row that says why an
  // install just failed would be empty when the user comes to look.
  void refresh_catalogs(bool forget_refusals = true);
  bool catalog_loading() const { return catalog_loading_; }
  // The last completed refresh.
  const std::vector<ServerCatalog>& catalogs() const { return catalogs_; }
  // A click on "Installieren" or "Aktualisieren": the release is fetched,
  // verified and queued on a job of its own, and the downloads tab shows.
  void install_from_server(const std::string& server, const std::string& id);
  // The refusal of the last "Installieren" or "Aktualisieren" of an entry.
  std::optional<std::string> install_refusal(const std::string& server, const std::string& id) const;

  // --- settings --------------------------------------------------------------
  Config& config() { return config_; }
  const Config& config() const { return config_; }
  // The settings view edits this copy; "Speichern" copies it back.
  SettingsForm& settings_form() { return settings_form_; }
  const SettingsForm& settings_form() const { return settings_form_; }
  // The working copy differs from the live settings: the tab label says so.
  bool settings_unsaved() const { return settings_form_.draft != config_; }
  // Applies the live settings' download limits to the download manager.
  void apply_download_settings();
  // Writes the live settings for every action that changed them; a failure
  // becomes the notice "Einstellungen nicht gespeichert: {error}".
  bool save_live_config();

  // The "Hinzufügen" and "Entfernen" rows of the settings tab, on the
  // working copy.
  void add_library_dir();
  void remove_library_dir(std::size_t index);
  void add_manual_entry();
  // A hand-added program not saved yet, by its place in the working copy.
  void remove_manual_entry_draft(std::size_t index);
  void add_server();
  void remove_server(std::size_t index);
  void add_trusted_key();
  void remove_trusted_key(std::size_t index);
  // "Speichern": the working copy becomes the live settings, which are
  // written, applied to the downloads and rescanned, also when the file
  // could not be written. A working copy with a folder that is empty or not
  // a full path is refused instead, with an error notice.
  void save_settings();
  // "Verwerfen": the working copy becomes the live settings again.
  void discard_settings();

  // --- throughput ------------------------------------------------------------
  const std::deque<float>& speed_samples() const { return speed_samples_; }

  // --- downloads tab ---------------------------------------------------------
  // The buttons of a job block and "Fertige entfernen"; each asks for a frame.
  void pause_job(const std::shared_ptr<DownloadJob>& job);
  void resume_job(const std::shared_ptr<DownloadJob>& job);
  // "Abbrechen" of a job: asks first when the job has fetched data.
  void request_cancel(const std::shared_ptr<DownloadJob>& job);
  const std::optional<CancelQuestion>& cancel_question() const { return cancel_question_; }
  void answer_cancel(bool confirmed);
  // Cancels on the task runner: a cancel may remove the job's folder.
  void cancel_job(const std::shared_ptr<DownloadJob>& job);
  void retry_job(const std::shared_ptr<DownloadJob>& job);
  void remove_finished_jobs();
  // A new speed limit from the field or a button, in effect at once. It is
  // written to config.toml now, or, while the field is held (dragged or typed
  // into), when release_speed_limit lets it go.
  void set_speed_limit(std::uint64_t kib, bool field_held);
  void release_speed_limit();

  // --- shared with background threads ----------------------------------------
  const std::shared_ptr<SharedState>& shared_state() const { return state_; }
  const std::shared_ptr<RunningIds>& running_ids() const { return running_ids_; }
  const std::shared_ptr<DownloadManager>& downloads() const { return downloads_; }
  // Where workers post their results for the next frame.
  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
  const std::function<void()>& repaint() const { return context_.repaint; }
  const Clock& clock() const { return *context_.clock; }
  const DataDir& data_dir() const { return data_dir_; }
  // The shared state as the views show it: a fresh copy when its lock is
  // free, otherwise the last one, so no frame waits for a save to reach the
  // disk.
  const State& state_snapshot() const;

  // --- repaint scheduling ------------------------------------------------------
  // Asks for a frame no later than `delay` from now.
  void repaint_within(std::chrono::steady_clock::duration delay) { scheduler_->within(delay); }
  // When the frame loop must wake at the latest; nullopt: sleep until input.
  // Reading it clears it, so each request wakes one frame.
  std::optional<std::chrono::steady_clock::time_point> take_wake_deadline() {
    return scheduler_->take_deadline();
  }
  // For background threads that want a frame later rather than at once.
  const std::shared_ptr<RepaintScheduler>& repaint_scheduler() const { return scheduler_; }

 private:
  // One handler for each kind of inbox message.
  void take(QueuedNotice notice);
  void take(ScanFinished scan);
  void take(CatalogsFetched fetched);
  void take(UpdateChecked checked);
  void take(InstallRefused refused);
  void take(RemovalFinished removal);
  void take(InstallCompleted);
  void take(LibraryRowsFiltered filtered);
  void take(FilesChecked checked);
  void take(RepairPlanned planned);
  // Whether the entry's files are about to change: a job of it is
  // unfinished or its installation is being removed.
  bool files_busy(const std::string& id) const;
  void expire_notice();
  void set_library(std::vector<LibraryEntry> library);
  void sample_throughput();
  void form_changed(bool changed);
  void row_removed(bool removed);

  AppContext context_;
  DataDir data_dir_;
  std::shared_ptr<RepaintScheduler> scheduler_;
  Config config_;
  std::shared_ptr<SharedState> state_;
  std::shared_ptr<RunningIds> running_ids_;
  std::shared_ptr<DownloadManager> downloads_;
  std::shared_ptr<Inbox> inbox_;

  // Only the newest scan's result is taken.
  std::uint64_t scans_started_ = 0;
  std::optional<std::uint64_t> scan_waiting_;
  std::shared_ptr<const LibrarySnapshot> library_ = make_library_snapshot({});
  std::unordered_map<std::string, std::size_t> entry_index_;  // id → position in library_
  // Its jobs run on tasks_, which is joined before this goes.
  LibraryList library_list_{
      [this](std::string name, TaskRunner::Job job) { tasks_.start(std::move(name), std::move(job)); }, inbox_};
  std::uint64_t update_check_runs_ = 0;
  std::map<std::string, UpdateStatus> update_statuses_;
  std::vector<ServerCatalog> catalogs_;
  bool catalog_loading_ = false;
  // Why "Installieren" or "Aktualisieren" of a catalog entry was refused, by
  // server and id; kept until the next catalog refresh.
  std::map<std::pair<std::string, std::string>, std::string> refusals_;
  std::set<std::string> being_removed_;
  std::map<std::string, FileCheck> file_checks_;  // by entry id
  mutable State state_snapshot_;

  Tab tab_ = Tab::Library;
  std::optional<Notice> notice_;
  LibraryViewState library_view_;
  SettingsForm settings_form_;
  ClickGuard click_guard_;
  std::optional<CancelQuestion> cancel_question_;

  bool speed_limit_unsaved_ = false;  // changed while the field was held

  std::deque<float> speed_samples_;
  std::chrono::steady_clock::time_point last_sample_time_;
  std::uint64_t last_sample_bytes_ = 0;

  // Last, so its jobs are stopped and joined before anything they use goes.
  TaskRunner tasks_;
};

}  // namespace ludorin

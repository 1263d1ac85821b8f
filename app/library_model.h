#pragma once
// The library tab: the entries of the last scan, the list's rows and
// selection, starting programs, and the actions on installed entries
// (previous version, uninstall, update checks, file checks and repairs).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/file_check.h"
#include "app/library_list.h"
#include "app/library_view_state.h"
#include "app/services.h"
#include "library/library_entry.h"
#include "server/update_status.h"

namespace ludorin {

class LibraryModel {
 public:
  // Installs a catalog entry as the server tab does; "Aktualisieren" of a
  // repair that the server no longer serves goes there.
  using InstallFromServer = std::function<void(const std::string& server, const std::string& id)>;

  LibraryModel(Services& services, InstallFromServer install_from_server);

  const Services& services() const { return services_; }

  // --- the scan ----------------------------------------------------------------
  void start_scan();
  bool scan_running() const { return scan_waiting_.has_value(); }
  const std::vector<LibraryEntry>& entries() const { return library_->entries; }
  // The library as shared with the filter job.
  const std::shared_ptr<const LibrarySnapshot>& snapshot() const { return library_; }
  const LibraryEntry* find_entry(const std::string& id) const;

  // --- starting ----------------------------------------------------------------
  void start_entry(const LibraryEntry& entry);
  // Programs whose watchers a window before this one started: running
  // again, and their time counted when they end.
  void follow_running_plays();
  void open_folder(const LibraryEntry& entry);
  // "Aus Bibliothek entfernen" of a hand-added program.
  void remove_manual_entry(const std::string& id);

  // --- the list ----------------------------------------------------------------
  LibraryViewState& view_state() { return view_state_; }
  const LibraryViewState& view_state() const { return view_state_; }
  // The list's rows, rebuilt only when what they show changes; with a large
  // library the previous rows until the filter job has delivered.
  const LibraryListView& rows() { return list_.view(*this); }
  std::uint64_t list_rebuilds() const { return list_.rebuilds(); }
  // The rows shown are older than the state: the filter job has not delivered.
  bool filtering() const { return list_.filtering(); }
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
  bool being_removed(const std::string& id) const { return being_removed_.contains(id); }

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

  // --- update checks -----------------------------------------------------------
  // The last status of each entry's update check, by id.
  const std::map<std::string, UpdateStatus>& update_statuses() const { return update_statuses_; }
  std::optional<UpdateStatus> update_status(const std::string& id) const;
  // Checks every installed entry with an update source, or only the one
  // with this id; each on a job of its own, its status Checking until then.
  void start_update_checks(std::optional<std::string> id = std::nullopt);
  std::uint64_t update_check_runs() const { return update_check_runs_; }
  // "Update installieren": plans the release the check kept and queues it.
  // Does nothing unless the entry's status offers one and its button would
  // be enabled; a plan that fails becomes an error notice.
  void install_update(const std::string& id);

  // --- results of background work, taken on the UI thread --------------------
  void take(ScanFinished scan);
  void take(UpdateChecked checked);
  void take(RemovalFinished removal);
  void take(InstallCompleted);
  void take(LibraryRowsFiltered filtered) { list_.deliver(std::move(filtered)); }
  void take(FilesChecked checked);
  void take(RepairPlanned planned);

 private:
  // Whether the entry's files are about to change: a job of it is
  // unfinished or its installation is being removed.
  bool files_busy(const std::string& id) const;
  bool is_running(const std::string& id) const { return services_.running_ids->lock()->contains(id); }
  void set_library(std::vector<LibraryEntry> library);

  Services& services_;
  InstallFromServer install_from_server_;
  // Only the newest scan's result is taken.
  std::uint64_t scans_started_ = 0;
  std::optional<std::uint64_t> scan_waiting_;
  std::shared_ptr<const LibrarySnapshot> library_ = make_library_snapshot({});
  std::unordered_map<std::string, std::size_t> entry_index_;  // id → position in library_
  LibraryViewState view_state_;
  LibraryList list_;
  std::uint64_t update_check_runs_ = 0;
  std::map<std::string, UpdateStatus> update_statuses_;
  std::set<std::string> being_removed_;
  std::map<std::string, FileCheck> file_checks_;  // by entry id
};

}  // namespace ludorin

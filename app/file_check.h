#pragma once
// "Dateien prüfen" of an installed entry: its files hashed again against the
// installed-files index, on the task runner, and "Reparieren", which fetches
// exactly the damaged files through the download queue.

#include <atomic>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "install/verify_install.h"

namespace ludorin {

class DownloadManager;
class Inbox;

// How far a running check is; written by its worker, read by the frames.
struct FileCheckProgress {
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  // The whole percent last shown, so the worker asks for a frame only
  // when the text changes; -1 before the first report.
  std::atomic<int> shown_percent{-1};

  int percent() const;
};

// What the library tab keeps of one entry's check, on the UI thread alone.
struct FileCheck {
  enum class Phase {
    Checking,  // the files are being hashed
    Failed,    // the check ended in an error
    Checked,   // `result` holds what it found
    Planning,  // "Reparieren": the release is being fetched and planned
  };
  Phase phase = Phase::Checking;
  std::shared_ptr<FileCheckProgress> progress = std::make_shared<FileCheckProgress>();
  // "Abbrechen"; the worker also stops when App goes.
  std::stop_source cancel;
  bool cancelling = false;
  std::string failure;  // Failed: the error chain
  InstallCheck result;  // Checked, Planning
  // Checked: why the last "Reparieren" queued nothing; empty: none.
  std::string repair_refusal;
  // The refusal is that the server now serves a newer version: the
  // update brings the files back instead.
  bool update_offered = false;

  // A worker of this check still runs: it is neither started again nor
  // dropped.
  bool under_way() const { return phase == Phase::Checking || phase == Phase::Planning; }
};

using InstallChecker = std::function<Result<InstallCheck>(const std::filesystem::path&, const CheckControl&)>;

// The check's worker: hashes `folder` with `checker` (empty: check_install)
// and posts FilesChecked, unless App is going. Progress goes to `progress`,
// and `repaint` is asked for a frame whenever the shown percent changes.
void run_file_check(const std::string& id, const std::filesystem::path& folder, const InstallChecker& checker,
                    FileCheckProgress& progress, std::stop_token cancel, std::stop_token app_stop, Inbox& inbox,
                    const std::function<void()>& repaint);

// Copies of what "Reparieren" needs, taken at the click.
struct FileRepair {
  std::string id;
  std::string name;  // as the library shows it
  std::filesystem::path install_dir;
  std::vector<std::string> trusted_keys;
  InstallCheck check;
};

// "{name}: 1 Datei wird neu geladen ({size})", "… 2 Dateien werden …"
std::string repair_queued_text(const std::string& name, std::size_t files, std::uint64_t bytes);

// The repair's worker: fetches the release the entry's update server serves
// now, plans the repair of exactly the damaged files and queues it. Posts
// RepairPlanned, and a notice when queued; nothing when App goes.
void plan_file_repair(const FileRepair& work, DownloadManager& downloads, Inbox& inbox, std::stop_token stop);

}  // namespace ludorin

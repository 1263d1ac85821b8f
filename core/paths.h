#pragma once
// Where Ludorin keeps its files. The program and the tool resolve the data
// directory once at startup and hand it to whatever reads or writes there,
// as they hand in the clock: no worker thread reads the environment.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/disregarded_file.h"

namespace ludorin {

// "ludorin" in the user's data folder ($XDG_DATA_HOME, else
// $HOME/.local/share on Linux; the roaming application-data folder on
// Windows), or "ludorin" below the current directory when there is none.
// Asks the system afresh on every call: for startup only.
std::filesystem::path data_dir();
std::filesystem::path config_path(const std::filesystem::path& data_dir);
// The folder games install into unless the settings name one: "games" in
// the data directory, except for the standard data directory on Windows,
// whose games go to "ludorin\games" in the local application-data folder:
// roaming profiles copy the roaming folder to the network at every log-off.
// The system's folders are asked once per process.
std::filesystem::path default_install_dir(const std::filesystem::path& data_dir);
std::filesystem::path state_path(const std::filesystem::path& data_dir);

// A resolved data directory and what its loads remembered for the next
// saves. Copies share those marks: they are about the same files.
class DataDir {
 public:
  explicit DataDir(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config_path() const { return ludorin::config_path(root_); }
  std::filesystem::path state_path() const { return ludorin::state_path(root_); }
  // The object store: one folder of downloaded objects per release id.
  std::filesystem::path downloads_path() const { return root_ / "downloads"; }
  // One lock file per entry whose started program runs, held by the
  // process that waits for it, so another process (ludorin-tool) sees it.
  std::filesystem::path running_path() const { return root_ / "running"; }
  // The download queue's unfinished jobs, and the lock that every process
  // takes around its read and write of them.
  std::filesystem::path queue_path() const { return root_ / "queue.json"; }
  std::filesystem::path queue_lock_path() const { return root_ / "queue.lock"; }
  // The newest signed release seen per server and id.
  std::filesystem::path releases_seen_path() const { return root_ / "releases_seen.json"; }

  DisregardedFile& disregarded_config() const { return marks_->config; }
  DisregardedFile& disregarded_state() const { return marks_->state; }
  // Other processes (ludorin-tool beside the window) write state.json too,
  // one at a time under this lock file.
  std::filesystem::path state_lock_path() const { return root_ / "state.json.lock"; }

  // The text of state.json as this process last read or wrote it: a save
  // that finds other text on disk merges what the other writer added.
  std::string last_state_text() const {
    std::lock_guard lock(marks_->state_text_mutex);
    return marks_->state_text;
  }
  void remember_state_text(std::string text) const {
    std::lock_guard lock(marks_->state_text_mutex);
    marks_->state_text = std::move(text);
  }
  DisregardedFile& disregarded_queue() const { return marks_->queue; }
  DisregardedFile& disregarded_releases_seen() const { return marks_->releases_seen; }

 private:
  struct Marks {
    DisregardedFile config;
    DisregardedFile state;
    std::mutex state_text_mutex;
    std::string state_text;
    DisregardedFile queue;
    DisregardedFile releases_seen;
  };
  std::filesystem::path root_;
  std::shared_ptr<Marks> marks_;
};

}  // namespace ludorin

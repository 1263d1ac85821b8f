#pragma once
// The download queue: every installation and update goes through it. A job
// waits for a run slot (strictly in queue order), fetches the objects its
// release still needs into the object store, installs, and records its
// outcome in the shared state. Each run of a job is one worker thread,
// started through the task runner.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/config.h"
#include "platform/error.h"
#include "core/guarded.h"
#include "core/paths.h"
#include "core/state.h"
#include "core/task_runner.h"
#include "download/download_job.h"
#include "download/download_state.h"
#include "download/queue_file.h"
#include "download/replan_job.h"
#include "download/speed_limiter.h"
#include "download/transfer_context.h"
#include "install/install_release.h"
#include "install/plan_install.h"
#include "core/running_ids.h"
#include "platform/file_lock.h"
#include "server/http_client.h"

namespace ludorin {

using Installer = std::function<Status(const InstallRequest&, const std::filesystem::path& job_folder,
                                      const FetchObject& fetch)>;
// Bytes free to this user on the file system that holds the folder.
using FreeSpace = std::function<Result<std::uint64_t>(const std::filesystem::path&)>;

struct DownloadManagerOptions {
  const Clock* clock = nullptr;  // null: the real clock
  HttpClient* http = nullptr;    // null: shared_http_client()
  // Where outcome records are saved; none: kept in memory only.
  std::optional<DataDir> state_file;
  Installer installer;                  // null: install_release
  FreeSpace free_space;                 // null: what the system reports
  std::filesystem::path downloads_dir;  // the object store: {data dir}/downloads
  // Where processes mark the programs they started ({data dir}/running);
  // empty: only this process's running set counts.
  std::filesystem::path running_dir;
  // How a limited transfer waits for the bucket to fill; null: it sleeps.
  Sleeper sleep;
  // Starts a worker thread; null: the task runner. It reports a thread
  // that cannot be created by throwing, as std::thread does.
  std::function<void(std::string name, TaskRunner::Job)> start_thread;
  // Called by a worker after a successful install; null: nobody is told.
  std::function<void()> installed;
  // Where the unfinished jobs are kept ("queue.json"); none: in memory only.
  std::optional<DataDir> queue_file;
  // Plans a job from the queue file when it runs; null: replan_from_server.
  Replanner replan;
};

class DownloadManager {
 public:
  // Workers run on `tasks` and use everything handed in here: stop and join
  // the runner before any of it goes. A stop through the runner acts like
  // a pause: partial files stay and nothing is recorded.
  DownloadManager(SharedState& state, RunningIds& running_ids, std::function<void()> repaint, TaskRunner& tasks,
                  DownloadManagerOptions options);
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Queues the request as a new job and starts its worker. A request for
  // an id that already has an unfinished job is ignored: the result is
  // then null.
  std::shared_ptr<DownloadJob> enqueue_install(InstallRequest request);

  // Offered for Waiting and Downloading; a transfer stops after its chunk.
  void pause_job(const std::shared_ptr<DownloadJob>& job);
  // Offered for Paused: the same job joins the back of the wait queue.
  void resume_job(const std::shared_ptr<DownloadJob>& job);
  // Offered for Waiting, Downloading and Paused.
  void cancel_job(const std::shared_ptr<DownloadJob>& job);
  // Offered for Failed: a new job for the same release, its fetch list
  // planned again against what is installed now.
  std::shared_ptr<DownloadJob> retry_job(const std::shared_ptr<DownloadJob>& job);
  // Drops finished jobs from the list.
  void remove_finished();

  // Brings back the queue file's jobs in their order: waiting ones start,
  // paused ones stay paused, failed ones keep their error and can be tried
  // again. Each plans itself when it runs. The reason when the file could
  // not be read (it is kept as "queue.json.broken" at the next write).
  std::optional<Error> restore_queue();
  // The keys a job from the queue file is verified with.
  void set_trusted_keys(std::vector<std::string> keys);

  // Speed limit in bytes per second (0 = none), parallel downloads (a 0
  // counts as 1) and transfers per download (brought into 1 to 32; a run
  // takes the number in force when it starts); wakes waiting workers so the
  // limits apply at once.
  void apply_download_settings(std::uint64_t speed_limit_bytes, std::uint64_t max_parallel,
                               std::uint64_t connections = kDefaultConnectionsPerDownload);
  std::uint64_t speed_limit_bytes() const { return speed_limit_bytes_.load(); }
  std::uint64_t max_parallel() const { return max_parallel_.load(); }
  std::uint64_t connections_per_download() const { return connections_.load(); }

  // Every job of this run in creation order, until removed.
  std::vector<std::shared_ptr<DownloadJob>> jobs();
  // Puts a job in the list that no worker runs (for views' tests).
  void add_job(std::shared_ptr<DownloadJob> job);

  // A job is waiting, downloading or installing (a paused one is not).
  bool any_job_active();
  // A job for this entry is waiting, downloading, paused or installing.
  bool has_unfinished_job(const std::string& id);

  const std::filesystem::path& downloads_dir() const { return options_.downloads_dir; }
  TransferContext transfer_context();

  // Bytes transferred by all jobs since the program started.
  std::atomic<std::uint64_t> bytes_this_run{0};

 private:
  // One place in the wait queue: a run of a job.
  struct Ticket {
    std::uint64_t run;
    std::shared_ptr<DownloadJob> job;
  };

  std::shared_ptr<DownloadJob> enqueue(const std::string& id,
                                       const std::function<std::shared_ptr<DownloadJob>(std::uint64_t number)>& make);
  void start_job(const std::shared_ptr<DownloadJob>& job);
  // A job from the queue file planned at its first run; an outcome when
  // that already ends it.
  std::optional<JobStatus> plan_restored(DownloadJob& job);
  // Writes this manager's unfinished jobs to the queue file.
  void persist();
  void run_job(const std::shared_ptr<DownloadJob>& job, std::uint64_t run);
  bool admit(DownloadJob& job, std::uint64_t run);
  // `present`: the bytes found in the object store before fetching.
  Status transfer(DownloadJob& job, const std::filesystem::path& folder, std::optional<platform::FileLock>& lock,
                  std::uint64_t& present);
  Status check_free_space(const DownloadJob& job, const std::filesystem::path& folder);
  JobStatus install(DownloadJob& job, const std::filesystem::path& folder);
  void record(const DownloadJob& job, DownloadState outcome);
  void leave_wait_queue(std::uint64_t run);
  void wake_waiters();
  // Pause without a user: the worker's stop token was requested.
  void stop_job(DownloadJob& job);
  void fail_to_start(DownloadJob& job, std::uint64_t run, std::string message);
  HttpClient& http();

  SharedState& state_;
  RunningIds& running_ids_;
  std::function<void()> repaint_;
  TaskRunner& tasks_;
  DownloadManagerOptions options_;
  const Clock& clock_;
  SpeedLimiter limiter_;

  std::atomic<std::uint64_t> speed_limit_bytes_{0};
  std::atomic<std::uint64_t> max_parallel_{1};
  std::atomic<std::uint64_t> connections_{kDefaultConnectionsPerDownload};
  std::atomic<std::uint64_t> next_number_{1};
  std::atomic<std::uint64_t> next_run_{1};

  Guarded<std::vector<std::shared_ptr<DownloadJob>>> jobs_;
  // The slot lock, taken before the wait queue's.
  std::mutex slot_mutex_;
  std::condition_variable slot_freed_;
  std::uint64_t running_ = 0;
  Guarded<std::deque<Ticket>> wait_queue_;
  Guarded<std::vector<std::string>> trusted_keys_;
  // Taken alone around a snapshot of the jobs and the write, so the last
  // write holds the newest states.
  std::mutex persist_mutex_;
  // Ids whose records in the queue file are this manager's: its jobs', also
  // after they left the list, so their records go with them.
  std::set<std::string> owned_ids_;
};

}  // namespace ludorin

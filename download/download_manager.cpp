#include "download/download_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "core/format.h"
#include "core/saturating.h"
#include "download/fetch_object.h"
#include "download/object_batch.h"
#include "download/object_store.h"
#include "download/transfer_lanes.h"
#include "install/install_release.h"
#include "install/verify_install.h"
#include "core/running_mark.h"
#include "platform/utf8_path.h"
#include "server/release_id.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kAdmissionPoll{500};

bool is_running(DownloadState s) { return s == DownloadState::Waiting || s == DownloadState::Downloading; }

}  // namespace

DownloadManager::DownloadManager(SharedState& state, RunningIds& running_ids, std::function<void()> repaint,
                                 TaskRunner& tasks, DownloadManagerOptions options)
    : state_(state),
      running_ids_(running_ids),
      repaint_(std::move(repaint)),
      tasks_(tasks),
      options_(std::move(options)),
      clock_(options_.clock != nullptr ? *options_.clock : system_clock()),
      limiter_(clock_, options_.sleep) {
  if (!repaint_) repaint_ = [] {};
  if (!options_.installer)
    options_.installer = [](const InstallRequest& request, const fs::path& folder, const FetchObject& fetch) {
      if (request.repair) return repair_release(request, folder);
      return install_release(request, folder, fetch);
    };
  if (!options_.free_space)
    options_.free_space = [](const fs::path& folder) -> Result<std::uint64_t> {
      std::error_code ec;
      const fs::space_info space = fs::space(folder, ec);
      if (ec) return fail(platform::utf8_text(folder) + ": " + os_error_text(ec));
      return static_cast<std::uint64_t>(space.available);
    };
  if (!options_.replan) options_.replan = replan_from_server;
  if (!options_.start_thread)
    options_.start_thread = [this](std::string name, TaskRunner::Job job) { tasks_.start(std::move(name), std::move(job)); };
}

HttpClient& DownloadManager::http() { return options_.http != nullptr ? *options_.http : shared_http_client(); }

TransferContext DownloadManager::transfer_context() {
  return TransferContext{clock_, http(), limiter_, speed_limit_bytes_, bytes_this_run, repaint_};
}

// --- the list --------------------------------------------------------------

std::shared_ptr<DownloadJob> DownloadManager::enqueue_install(InstallRequest request) {
  const std::string id = request.release.id;
  return enqueue(id, [&](std::uint64_t number) { return std::make_shared<DownloadJob>(std::move(request), number); });
}

std::shared_ptr<DownloadJob> DownloadManager::enqueue(
    const std::string& id, const std::function<std::shared_ptr<DownloadJob>(std::uint64_t number)>& make) {
  std::shared_ptr<DownloadJob> job;
  {
    // Checked and appended under one lock: two callers queueing the same
    // release at once get one job.
    auto jobs = jobs_.lock();
    const bool taken = std::any_of(jobs->begin(), jobs->end(),
                                   [&](const auto& j) { return j->id == id && is_unfinished(j->status().state); });
    if (taken) return nullptr;
    job = make(next_number_++);
    jobs->push_back(job);
  }
  repaint_();
  start_job(job);
  return job;
}

std::optional<Error> DownloadManager::restore_queue() {
  if (!options_.queue_file) return std::nullopt;
  auto loaded = read_queue(*options_.queue_file);
  std::vector<std::shared_ptr<DownloadJob>> waiting;
  {
    std::lock_guard persist(persist_mutex_);
    auto jobs = jobs_.lock();
    for (const QueuedJob& queued : loaded.value) {
      // The id names folders that are removed as a whole; a file edited
      // by hand must not name others.
      if (!check_release_id(queued.id)) continue;
      InstallRequest stub;
      stub.server_text = queued.server;
      stub.server = parse_server_address(queued.server);
      stub.release.id = queued.id;
      stub.release.name = queued.name;
      stub.release.version = queued.version;
      stub.install_dir = platform::path_from_utf8(queued.install_dir);
      stub.keep_previous = queued.keep_previous;
      auto job = DownloadJob::unplanned(std::move(stub), next_number_++);
      owned_ids_.insert(job->id);
      if (queued.state == QueuedState::Paused) job->set_status({DownloadState::Paused});
      if (queued.state == QueuedState::Failed) job->set_status({DownloadState::Failed, queued.error});
      if (queued.state == QueuedState::Waiting) waiting.push_back(job);
      jobs->push_back(std::move(job));
    }
  }
  // In file order, so the wait queue keeps it.
  for (const auto& job : waiting) start_job(job);
  repaint_();
  return std::move(loaded.problem);
}

void DownloadManager::set_trusted_keys(std::vector<std::string> keys) { *trusted_keys_.lock() = std::move(keys); }

std::vector<std::shared_ptr<DownloadJob>> DownloadManager::jobs() { return jobs_.copy(); }

void DownloadManager::add_job(std::shared_ptr<DownloadJob> job) {
  jobs_.lock()->push_back(std::move(job));
  repaint_();
}

void DownloadManager::remove_finished() {
  {
    auto jobs = jobs_.lock();
    std::erase_if(*jobs, [](const auto& j) { return !is_unfinished(j->status().state); });
  }
  persist();
}

bool DownloadManager::any_job_active() {
  auto jobs = jobs_.lock();
  return std::any_of(jobs->begin(), jobs->end(), [](const auto& j) {
    const DownloadState s = j->status().state;
    return s == DownloadState::Waiting || s == DownloadState::Downloading || s == DownloadState::Installing;
  });
}

bool DownloadManager::has_unfinished_job(const std::string& id) {
  auto jobs = jobs_.lock();
  return std::any_of(jobs->begin(), jobs->end(),
                     [&](const auto& j) { return j->id == id && is_unfinished(j->status().state); });
}

void DownloadManager::apply_download_settings(std::uint64_t speed_limit_bytes, std::uint64_t max_parallel,
                                              std::uint64_t connections) {
  speed_limit_bytes_.store(speed_limit_bytes);
  max_parallel_.store(std::max<std::uint64_t>(max_parallel, 1));
  connections_.store(std::clamp<std::uint64_t>(connections, 1, kMaxConnectionsPerDownload));
  wake_waiters();
}

// --- the user's actions ----------------------------------------------------

void DownloadManager::pause_job(const std::shared_ptr<DownloadJob>& job) {
  {
    std::lock_guard lock(job->state_mutex_);
    if (!is_running(job->status_.state)) return;
    job->control = JobControl::Pause;
    job->stopped_ = false;
    if (job->status_.state == DownloadState::Waiting) job->status_ = {DownloadState::Paused};
  }
  persist();
  // A paused job at the front of the wait queue steps aside at once.
  wake_waiters();
  repaint_();
}

void DownloadManager::resume_job(const std::shared_ptr<DownloadJob>& job) {
  if (job->status().state != DownloadState::Paused) return;
  start_job(job);
}

void DownloadManager::cancel_job(const std::shared_ptr<DownloadJob>& job) {
  bool stopped_here = false;
  {
    std::lock_guard lock(job->state_mutex_);
    const DownloadState s = job->status_.state;
    if (!is_running(s) && s != DownloadState::Paused) return;
    job->control = JobControl::Cancel;
    if (s != DownloadState::Downloading) {
      job->status_ = {DownloadState::Cancelled};
      stopped_here = true;
    }
  }
  if (stopped_here) {
    // Not while another process transfers into the same folder.
    if (check_release_id(job->id)) remove_idle_job_folder(job_folder(options_.downloads_dir, job->id));
  }
  persist();
  wake_waiters();
  repaint_();
}

std::shared_ptr<DownloadJob> DownloadManager::retry_job(const std::shared_ptr<DownloadJob>& job) {
  if (job->status().state != DownloadState::Failed) return nullptr;
  // What is installed may have changed since (a rollback, an uninstall):
  // the fetch list follows what is there now. A release that cannot be
  // planned any more fails again with the old list and says why.
  const auto old = job->request();
  if (!job->planned())
    return enqueue(job->id, [&](std::uint64_t number) { return DownloadJob::unplanned(*old, number); });
  auto again = plan_install(old->install_dir, old->server_text, old->release, old->keep_previous);
  return enqueue_install(again ? std::move(*again) : *old);
}

// --- workers ---------------------------------------------------------------

void DownloadManager::start_job(const std::shared_ptr<DownloadJob>& job) {
  std::uint64_t run = 0;
  {
    std::lock_guard lock(job->state_mutex_);
    run = job->run_ = next_run_++;
    job->control = JobControl::Run;
    job->stopped_ = false;
    job->status_ = {DownloadState::Waiting};
  }
  wait_queue_.lock()->push_back(Ticket{run, job});
  persist();
  try {
    options_.start_thread(fmt::format("download-{}", job->number), [this, job, run](std::stop_token stop) {
      std::stop_callback on_stop(stop, [this, &job] { stop_job(*job); });
      run_job(job, run);
    });
  } catch (const std::system_error& e) {
    fail_to_start(*job, run, os_error_text(e.code()));
  } catch (const std::exception& e) {
    fail_to_start(*job, run, e.what());
  }
}

void DownloadManager::fail_to_start(DownloadJob& job, std::uint64_t run, std::string message) {
  {
    std::lock_guard slot(slot_mutex_);
    leave_wait_queue(run);
  }
  job.set_status({DownloadState::Failed, std::move(message)});
  persist();
  wake_waiters();
  repaint_();
}

void DownloadManager::stop_job(DownloadJob& job) {
  {
    std::lock_guard lock(job.state_mutex_);
    JobControl run = JobControl::Run;
    if (job.control.compare_exchange_strong(run, JobControl::Pause)) job.stopped_ = true;
    if (job.status_.state == DownloadState::Waiting) job.status_ = {DownloadState::Paused};
  }
  wake_waiters();
}

void DownloadManager::run_job(const std::shared_ptr<DownloadJob>& job, std::uint64_t run) {
  if (!admit(*job, run)) {
    repaint_();
    return;
  }
  repaint_();
  const auto t0 = clock_.mono();
  const fs::path folder = job_folder(options_.downloads_dir, job->id);
  std::optional<platform::FileLock> lock;
  // The transfer counts what is present anew; what it adds was fetched.
  std::uint64_t present = job->done_bytes.load();
  const std::optional<JobStatus> planned = job->planned() ? std::nullopt : plan_restored(*job);
  const Status fetched = planned ? Status{} : transfer(*job, folder, lock, present);
  const auto t1 = clock_.mono();
  const std::uint64_t done = job->done_bytes.load();
  job->end_transfer(t1 > t0 ? std::chrono::duration<double>(t1 - t0).count() : 0.0,
                    done > present ? done - present : 0);

  JobStatus outcome;
  const JobControl control = job->control.load();
  if (planned) {
    outcome = *planned;
    // Nobody holds the folder here: what a cancel or an earlier install
    // left goes, unless another process works in it.
    if ((outcome.state == DownloadState::Cancelled || outcome.state == DownloadState::Done) &&
        check_release_id(job->id))
      remove_idle_job_folder(folder);
  } else if (!fetched) {
    outcome = {DownloadState::Failed, fetched.error().text()};
  } else if (control == JobControl::Pause) {
    outcome = {DownloadState::Paused};
  } else if (control == JobControl::Cancel) {
    remove_job_folder(folder);
    outcome = {DownloadState::Cancelled};
  } else {
    outcome = install(*job, folder);
  }
  // Released before the state says so, so that a cancel of the paused job
  // can take the folder.
  lock.reset();
  if (outcome.state == DownloadState::Cancelled || outcome.state == DownloadState::Done)
    remove_released_job_folder(folder);
  if (outcome.state != DownloadState::Paused) record(*job, outcome.state);
  if (outcome.state == DownloadState::Done && options_.installed) options_.installed();
  job->set_status(std::move(outcome));
  persist();
  {
    std::lock_guard slot(slot_mutex_);
    --running_;
  }
  slot_freed_.notify_all();
  repaint_();
}

std::optional<JobStatus> DownloadManager::plan_restored(DownloadJob& job) {
  const auto stub = job.request();
  auto replanned =
      options_.replan(*stub, trusted_keys_.copy(), [&job] { return job.control.load() != JobControl::Run; });
  const JobControl control = job.control.load();
  if (control == JobControl::Pause) return JobStatus{DownloadState::Paused};
  if (control == JobControl::Cancel) return JobStatus{DownloadState::Cancelled};
  if (!replanned) return JobStatus{DownloadState::Failed, replanned.error().text()};
  const bool installed = replanned->installed;
  job.set_plan(std::move(replanned->request), std::move(replanned->note));
  persist();
  repaint_();
  if (installed) return JobStatus{DownloadState::Done};
  return std::nullopt;
}

void DownloadManager::persist() {
  if (!options_.queue_file) return;
  std::lock_guard persist(persist_mutex_);
  std::vector<QueuedJob> own;
  {
    auto jobs = jobs_.lock();
    for (auto it = jobs->begin(); it != jobs->end(); ++it) {
      const DownloadJob& job = **it;
      owned_ids_.insert(job.id);
      JobStatus status;
      bool stopped = false;
      {
        std::lock_guard state(job.state_mutex_);
        status = job.status_;
        stopped = job.stopped_;
      }
      QueuedState queued = QueuedState::Waiting;
      if (status.state == DownloadState::Paused && !stopped) queued = QueuedState::Paused;
      if (status.state == DownloadState::Failed) {
        // A failure that a later job of the same release took over (a
        // retry, a new install) is history, not a job to come back.
        if (std::any_of(std::next(it), jobs->end(), [&](const auto& later) { return later->id == job.id; })) continue;
        queued = QueuedState::Failed;
      } else if (!is_unfinished(status.state)) {
        continue;
      }
      const auto request = job.request();
      // A repair is asked for again after a check, not continued blindly.
      if (request->repair) continue;
      own.push_back(QueuedJob{job.id, request->release.name, request->release.version, request->server_text,
                              platform::utf8_text(request->install_dir), request->keep_previous, queued,
                              queued == QueuedState::Failed ? status.message : std::string()});
    }
  }
  // A failed write is not the job's failure: the next change writes the
  // whole list again.
  (void)write_queue(*options_.queue_file, owned_ids_, own);
}

bool DownloadManager::admit(DownloadJob& job, std::uint64_t run) {
  std::unique_lock slot(slot_mutex_);
  while (true) {
    bool front = false;
    {
      auto queue = wait_queue_.lock();
      front = !queue->empty() && queue->front().run == run;
    }
    enum { Wait, Admitted, Leave } verdict = Wait;
    {
      // The job's state lock is taken alone everywhere else, so a pause or
      // cancel either comes before admission (and the worker leaves) or
      // after it (and the transfer sees it).
      std::lock_guard state(job.state_mutex_);
      if (job.control.load() != JobControl::Run || job.run_ != run) {
        verdict = Leave;
      } else if (front && running_ < max_parallel_.load()) {
        job.status_ = {DownloadState::Downloading};
        verdict = Admitted;
      }
    }
    if (verdict == Admitted) break;
    if (verdict == Leave) {
      leave_wait_queue(run);
      slot.unlock();
      slot_freed_.notify_all();  // the next one may be at the front now
      return false;
    }
    slot_freed_.wait_for(slot, kAdmissionPoll);
  }
  ++running_;
  wait_queue_.lock()->pop_front();
  return true;
}

void DownloadManager::leave_wait_queue(std::uint64_t run) {
  auto queue = wait_queue_.lock();
  std::erase_if(*queue, [run](const Ticket& t) { return t.run == run; });
}

void DownloadManager::wake_waiters() {
  { std::lock_guard slot(slot_mutex_); }
  slot_freed_.notify_all();
}

Status DownloadManager::transfer(DownloadJob& job, const fs::path& folder, std::optional<platform::FileLock>& lock,
                                 std::uint64_t& present) {
  // The id names a folder that is removed as a whole later on.
  if (auto id = check_release_id(job.id); !id) return id;
  if (auto made = make_job_folder(folder); !made) return made;
  auto locked = platform::FileLock::try_lock(job_lock_path(folder));
  if (!locked) return fail(platform::utf8_text(job_lock_path(folder)) + ": " + locked.error().text());
  if (!*locked) return fail(fmt::format("Download von {} läuft bereits in einem anderen Ludorin-Prozess", job.id));
  lock.emplace(std::move(**locked));

  const auto request = job.request();
  present = present_bytes(request->fetch_list, folder);
  job.done_bytes = present;
  if (auto room = check_free_space(job, folder); !room) return room;
  // One failed transfer halts the others without pausing the job, so the
  // outcome is that failure while their partial files stay.
  std::atomic<bool> halted{false};
  // Over a multiplexed connection more objects in flight cost no further
  // connections.
  std::atomic<bool> multiplexed{false};
  TransferContext context = transfer_context();
  context.halted = &halted;
  context.multiplexed = &multiplexed;
  const LaneCount lanes = lanes_for(connections_.load());
  context.transfers = std::min(lanes.widened, request->fetch_list.size());
  ObjectBatch verified(folder);
  const auto& files = request->fetch_list;
  const Status fetched = run_lanes(
      files.size(), lanes, fmt::format("download-{}", job.number), halted, multiplexed,
      [&job] { return job.control.load() == JobControl::Run; },
      [&](std::size_t i) { return fetch_object(context, job, files[i], folder, verified); });
  // Objects finished before a pause or a failure are kept under their
  // names, so the next run does not hash them again; a cancelled job's
  // folder goes away anyway.
  if (job.control.load() == JobControl::Cancel) return fetched;
  Status published = verified.publish();
  if (!fetched) return fetched;
  return published;
}

// A disk that fills in the middle of a transfer leaves a partial file that
// fills it to the last byte; better to say so before the first one.
Status DownloadManager::check_free_space(const DownloadJob& job, const fs::path& folder) {
  const std::uint64_t total = job.request()->fetch_bytes();
  const std::uint64_t present = job.done_bytes.load();
  const std::uint64_t need = total > present ? total - present : 0;
  if (need == 0) return {};
  auto free = options_.free_space(folder);
  if (!free) return fail(free.error());
  if (*free >= need) return {};
  return fail(fmt::format("Nicht genug Speicherplatz: {} benötigt, {} frei ({})", format_size(need), format_size(*free),
                          platform::utf8_text(folder)));
}

JobStatus DownloadManager::install(DownloadJob& job, const fs::path& folder) {
  job.set_status({DownloadState::Installing});
  repaint_();
  // Started here or by another Ludorin process: its folder must not move.
  const bool running = running_ids_.lock()->contains(job.id) ||
                       (!options_.running_dir.empty() && is_marked_running(options_.running_dir, job.id));
  if (running) return {DownloadState::Failed, "Spiel läuft gerade. Bitte beenden und erneut versuchen."};
  // Content the current version should have supplied but does not hold
  // intact is fetched like any other object.
  const TransferContext context = transfer_context();
  const FetchObject fetch = [&](const FileEntry& entry) -> Status {
    ObjectBatch verified(folder);
    if (auto fetched = fetch_object(context, job, entry, folder, verified); !fetched) return fetched;
    return verified.publish();
  };
  if (auto installed = options_.installer(*job.request(), folder, fetch); !installed)
    return {DownloadState::Failed, installed.error().text()};
  remove_job_folder(folder);
  return {DownloadState::Done};
}

void DownloadManager::record(const DownloadJob& job, DownloadState outcome) {
  const bool ok = outcome == DownloadState::Done;
  DownloadRecord record{job.name(), job.done_bytes.load(), job.active_seconds(), clock_.unix_seconds(), ok};
  if (const std::uint64_t fetched = job.fetched_bytes(); fetched != record.bytes) record.transferred = fetched;
  record.cancelled = outcome == DownloadState::Cancelled;
  auto state = state_.lock();
  if (ok) state->total_downloaded = saturating_add(state->total_downloaded, record.bytes);
  append_history(*state, std::move(record));
  if (options_.state_file) (void)save_state(*options_.state_file, *state);
}

}  // namespace ludorin

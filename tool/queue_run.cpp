#include "tool/queue_run.h"

#include <algorithm>
#include <memory>

#include "core/error_in_german.h"
#include "core/task_runner.h"
#include "core/text.h"
#include "download/download_manager.h"
#include "platform/stop_signals.h"
#include "platform/utf8_path.h"
#include "tool/install_progress.h"

namespace ludorin::tool {

namespace {

// What shells report for a program ended by Ctrl-C (128 + SIGINT).
constexpr int kInterruptedStatus = 130;

// How often the progress is looked at when no worker asks for a repaint.
constexpr std::chrono::milliseconds kTick{500};

std::vector<JobSnapshot> snapshot(const std::vector<std::shared_ptr<DownloadJob>>& jobs) {
  std::vector<JobSnapshot> out;
  out.reserve(jobs.size());
  for (const auto& job : jobs) {
    JobStatus status = job->status();
    out.push_back({job->name(), status.state, std::move(status.message), job->done_bytes.load(), job->total_bytes,
                   job->speed()});
  }
  return out;
}

bool all_finished(const std::vector<JobSnapshot>& jobs) {
  return std::none_of(jobs.begin(), jobs.end(), [](const JobSnapshot& j) { return is_unfinished(j.state); });
}

}  // namespace

int run_queue(std::vector<InstallRequest> requests, std::uint64_t limit_bytes, std::uint64_t parallel,
              std::uint64_t connections, CommandContext& ctx, std::string_view done_word) {
  // Downloads go into the history of state.json as the window's do; the
  // window, if open, merges them at its next save.
  const DataDir data_dir(ctx.data_dir);
  SharedState state(read_state(data_dir).value);
  RunningIds running_ids;
  platform::StopSignals signals;
  TaskRunner tasks;
  DownloadManagerOptions options;
  options.clock = &ctx.clock;
  options.state_file = data_dir;
  options.downloads_dir = data_dir.downloads_path();
  options.running_dir = data_dir.running_path();
  // The window's queue file: a job interrupted here continues there, and
  // the other way round.
  options.queue_file = data_dir;
  DownloadManager manager(state, running_ids, [&signals] { signals.wake(); }, tasks, std::move(options));
  manager.apply_download_settings(limit_bytes, parallel, connections);
  for (InstallRequest& request : requests) manager.enqueue_install(std::move(request));

  ProgressReport report(ctx.out, ctx.terminal);
  for (;;) {
    const auto jobs = snapshot(manager.jobs());
    report.update(jobs, ctx.clock.mono());
    if (all_finished(jobs)) break;
    // Stopped like the window when it closes: partial files stay, an
    // install already under way runs to its end, and the queue file keeps
    // the jobs to continue.
    if (signals.wait(kTick) == platform::StopSignals::Wake::Signal) break;
  }
  // Also joins workers that set their outcome and are still on their way out.
  tasks.stop_and_join();

  const auto jobs = manager.jobs();
  report.update(snapshot(jobs), ctx.clock.mono());
  report.finish();
  int status = 0;
  for (const auto& job : jobs) {
    const JobStatus s = job->status();
    if (s.state == DownloadState::Done) {
      ctx.out << done_word << ": " << printable(job->name()) << " in "
              << platform::utf8_text(platform::join_utf8(job->request()->install_dir, job->id)) << "\n";
    } else if (s.state == DownloadState::Failed) {
      // In a run over several ids every error says which one it is about.
      ctx.err << "Fehler: " << printable(error_in_german((jobs.size() > 1 ? job->id + ": " : "") + s.message)) << "\n";
      status = 1;
    } else {
      status = 1;
    }
  }
  if (signals.stop_requested() && status != 0) {
    ctx.err << "Angehalten – der nächste Aufruf setzt den Download fort\n";
    return kInterruptedStatus;
  }
  return status;
}

}  // namespace ludorin::tool

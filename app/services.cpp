#include "app/services.h"

#include "app/startup_notices.h"
#include "core/saturating.h"
#include "library/scan.h"

namespace ludorin {

// `context` is declared first in the class, so it is already filled when the other initializers
// read it.
Services::Services(AppContext context_in)
    : context(std::move(context_in)),
      data_dir(context.data_dir),
      scheduler(std::make_shared<RepaintScheduler>(context.repaint, *context.clock)),
      running_ids(std::make_shared<RunningIds>()),
      inbox(std::make_shared<Inbox>(context.repaint)) {
  Loaded<Config> loaded_config = read_config(data_dir);
  Loaded<State> loaded_state = read_state(data_dir);
  config = std::move(loaded_config.value);
  state = std::make_shared<SharedState>(std::move(loaded_state.value));
  startup_problem = startup_notice(loaded_config.problem, loaded_state.problem);
  if (!context.scanner) context.scanner = [](const Config& config, std::stop_token) { return scan_library(config); };
  // The callback holds its own share of the inbox rather than `this`.
  downloads = std::make_shared<DownloadManager>(
      *state, *running_ids, context.repaint, tasks,
      DownloadManagerOptions{.clock = context.clock, .state_file = data_dir, .downloads_dir = data_dir.downloads_path(),
                             .running_dir = data_dir.running_path(),
                             .installed = [inbox = inbox] { inbox->post(InstallCompleted{}); },
                             .queue_file = data_dir});
  // Limits and keys are set before the queue is restored, so restored jobs meet the configured
  // values.
  apply_download_settings();
  // The jobs the last run left unfinished; an unreadable queue file is kept
  // as ".broken" and the queue starts empty.
  (void)downloads->restore_queue();
}

bool Services::save_live_config() const {
  auto saved = save_config(data_dir, config);
  if (!saved) notify_error("Einstellungen nicht gespeichert: " + saved.error().text());
  return saved.has_value();
}

void Services::apply_download_settings() const {
  downloads->apply_download_settings(saturating_mul(config.speed_limit_kib, 1024), config.max_parallel_downloads,
                                     config.connections_per_download);
  downloads->set_trusted_keys(config.trusted_keys);
}

const State& Services::state_snapshot() const {
  // Copied only after a lock that may have changed it: a frame costs no
  // copy of the whole state while nothing happens.
  if (state->copy_if_changed(state_snapshot_, state_seen_)) ++state_copies_;
  return state_snapshot_;
}

}  // namespace ludorin

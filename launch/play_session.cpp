/*
 * Carries one program from its start to its recorded play time. The functions that change the
 * shared state hold its lock through both the change and the save, so no other thread's change
 * slips in between.
 */
#include "launch/play_session.h"

#include "platform/utf8_path.h"

namespace ludorin {

Result<platform::Process> start_planned(const LaunchPlan& plan) {
  const std::string failed = platform::utf8_text(plan.exe) + " konnte nicht gestartet werden";
  if (plan.wine_prefix) {
    std::error_code ec;
    std::filesystem::create_directories(*plan.wine_prefix, ec);
    if (ec) return fail(failed, Error(os_error_text(ec)));
  }
  auto process = platform::start_process(plan.process);
  if (!process) return fail(failed, process.error());
  return process;
}

void record_start_saved(SharedState& state, const DataDir& dir, const std::string& id, std::uint64_t now) {
  auto locked = state.lock();
  record_start(*locked, id, now);
  (void)save_state(dir, *locked);
}

void wait_for_exit(PlaySession session, std::stop_token stop) {
  auto exited = platform::wait_for_process(session.process, stop);
  if (exited && !*exited) return;
  // Both clocks are read before the id leaves the running set: from then on
  // the thread touches only what it owns.
  const auto ran = session.clock->mono() - session.started;
  const std::uint64_t now = session.clock->unix_seconds();
  // The cast drops fractions, so 59.9 seconds count as 59. A negative span becomes 0; cast to
  // unsigned below, it would turn into a huge number.
  const auto elapsed = ran.count() > 0 ? std::chrono::duration_cast<std::chrono::seconds>(ran).count() : 0;
  session.running_ids->lock()->erase(session.id);
  {
    auto locked = session.state->lock();
    record_exit(*locked, session.id, static_cast<std::uint64_t>(elapsed), now);
    (void)save_state(session.data_dir, *locked);
  }
  // The state is unlocked by now, so the callback may lock it. Calling an empty std::function
  // would throw.
  if (session.repaint) session.repaint();
}

}  // namespace ludorin

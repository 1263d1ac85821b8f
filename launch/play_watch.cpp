/*
 * Measures how long one program runs and keeps a record of it on disk meanwhile.
 * parse_watcher_arguments turns the command line into a PlayWatch but leaves `watcher` at its
 * default, so the caller has to fill that in. The short watch_play adds the system clock and a
 * waiter bound to the process; the long one holds the lock and loops over the waiter's answers.
 */
#include "launch/play_watch.h"

#include <charconv>
#include <system_error>

#include "launch/play_record.h"
#include "core/running_mark.h"
#include "platform/file_lock.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace {

// from_chars stops at the first character that does not fit, so "12x" leaves `end` on the "x" and
// is refused. A number too large for T comes back as an error in `ec`.
template <class T>
bool read_number(const std::string& text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

Status watch_play(const PlayWatch& watch, const Clock& clock, const PlayWaiter& wait) {
  const auto folder = plays_folder(watch.data_dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Held until this function returns, so a second watcher with the same name is turned away. The
  // result has two layers: an error means the lock could not be tried, an empty value that
  // somebody else holds it.
  auto lock = platform::FileLock::try_lock(play_lock_path(folder, watch.name));
  if (!lock) return fail(platform::utf8_text(play_lock_path(folder, watch.name)) + ": " + lock.error().text());
  if (!*lock) return fail(platform::utf8_text(play_lock_path(folder, watch.name)) + ": in Benutzung");
  // A courtesy to other processes, as the window's mark was: the play time
  // counts without it.
  const auto mark = take_running_mark(watch.data_dir / "running", watch.id);

  const auto t0 = clock.mono();
  PlayRecord record{watch.id, watch.watcher, clock.unix_seconds(), 0, clock.unix_seconds(), false};
  const auto report = [&](bool ended) {
    const auto ran = clock.mono() - t0;
    // Counted from t0 and not from the last report, so a lost write is made good by the next: if
    // the one at 60 seconds fails, the one at 90 holds the full 90.
    record.seconds = ran.count() > 0 ? static_cast<std::uint64_t>(
                                           std::chrono::duration_cast<std::chrono::seconds>(ran).count())
                                     : 0;
    record.seen_at = clock.unix_seconds();
    record.ended = ended;
    return write_play_record(folder, watch.name, record);
  };
  // A failure here ends the watch at once, unlike a failed heartbeat later on.
  if (auto written = report(false); !written) return written;
  for (;;) {
    auto end = wait(watch.heartbeat);
    if (end && *end == platform::WaitEnd::Stopped) return {};
    if (end && *end == platform::WaitEnd::Timeout) {
      // A heartbeat that cannot be written is tried again at the next one.
      (void)report(false);
      continue;
    }
    return report(true);
  }
}

Status watch_play(const PlayWatch& watch) {
  auto program = platform::watch_process(watch.program);
  if (!program) return fail(program.error());
  // A program that is already gone still gets both writes: the first record, then at once the one
  // marked ended.
  return watch_play(watch, system_clock(), [&](std::chrono::milliseconds timeout) -> Result<platform::WaitEnd> {
    // Gone before the watcher looked: it has ended.
    if (!*program) return platform::WaitEnd::Ended;
    return platform::wait_for_end(**program, timeout);
  });
}

std::vector<std::string> watcher_arguments(const std::filesystem::path& data_dir, const std::string& id,
                                           const std::string& name, const platform::ProcessIdentity& program) {
  return {"--data", platform::utf8_text(data_dir),       "--id",      id, "--name", name,
          "--pid",  std::to_string(program.pid), "--started", std::to_string(program.started)};
}

Result<PlayWatch> parse_watcher_arguments(const std::vector<std::string>& args) {
  PlayWatch watch;
  bool data = false, id = false, name = false, pid = false, started = false;
  // Reads pairs. With five arguments the loop takes those at 0 and 2 and stops at 4, so the lone
  // last key is caught by the size test below. Of a repeated option the last one counts, and an
  // invalid last value clears its flag.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& key = args[i];
    const std::string& value = args[i + 1];
    if (key == "--data") data = true, watch.data_dir = platform::path_from_utf8(value);
    else if (key == "--id") id = true, watch.id = value;
    else if (key == "--name") name = is_play_name(value), watch.name = value;
    else if (key == "--pid") pid = read_number(value, watch.program.pid) && watch.program.pid > 0;
    else if (key == "--started") started = read_number(value, watch.program.started);
    else if (key == "--heartbeat-ms") {
      std::uint64_t ms = 0;
      // A heartbeat of 0 would leave the loop no pause between two writes.
      if (!read_number(value, ms) || ms == 0) return fail("--heartbeat-ms: " + value);
      watch.heartbeat = std::chrono::milliseconds(ms);
    } else {
      return fail("Unbekanntes Argument: " + key);
    }
  }
  if (args.size() % 2 != 0 || !data || !id || !name || !pid || !started)
    return fail(std::string("Aufruf: ludorin-watch --data ORDNER --id ID --name NAME --pid PID --started ZEIT"));
  return watch;
}

}  // namespace ludorin

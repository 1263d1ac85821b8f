/*
 * Does the slow work behind a file check away from the UI: hashing an installed folder, and
 * planning a repair from what the hashing found. Results travel as inbox messages; only the
 * progress counters are shared directly, as atomics that frames read meanwhile. A repair fetches
 * the release, plans against it and queues the download, and the first of these steps to fail
 * supplies the refusal.
 */
#include "app/file_check.h"

#include "app/inbox.h"
#include "core/format.h"
#include "download/download_manager.h"
#include "platform/utf8_path.h"
#include "server/version_order.h"

namespace ludorin {

int FileCheckProgress::percent() const {
  // run_file_check stores total and done one after the other, so a frame may pair counters of
  // different reports. A zero total reads as 0 %, and a pairing above the total is capped at 100.
  // Fractions are cut: 2 of 3 bytes give 66.
  const std::uint64_t all = total.load();
  const std::uint64_t so_far = done.load();
  if (all == 0) return 0;
  // Long double: done × 100 overflows 64 bits long before any disk does.
  const auto p = static_cast<int>(static_cast<long double>(so_far) * 100 / static_cast<long double>(all));
  return p > 100 ? 100 : p;
}

void run_file_check(const std::string& id, const std::filesystem::path& folder, const InstallChecker& checker,
                    FileCheckProgress& progress, std::stop_token cancel, std::stop_token app_stop, Inbox& inbox,
                    const std::function<void()>& repaint) {
  CheckControl control;
  control.progress = [&](std::uint64_t done, std::uint64_t total) {
    progress.total = total;
    progress.done = done;
    const int now = progress.percent();
    // exchange returns the percent shown before: the first report meets -1 and repaints, later
    // ones at the same percent stay silent.
    if (progress.shown_percent.exchange(now) != now) repaint();
  };
  control.cancelled = [&] { return cancel.stop_requested() || app_stop.stop_requested(); };
  auto result = checker ? checker(folder, control) : check_install(folder, control);
  if (app_stop.stop_requested()) return;  // App is going: nobody takes it
  // A result that was ready despite the cancel request still counts as a result.
  const bool cancelled = !result && cancel.stop_requested();
  inbox.post(FilesChecked{id, std::move(result), cancelled});
}

std::string repair_queued_text(const std::string& name, std::size_t files, std::uint64_t bytes) {
  return name + ": " + format_count(files, "Datei", "Dateien") + (files == 1 ? " wird" : " werden") +
         " neu geladen (" + format_size(bytes) + ")";
}

void plan_file_repair(const FileRepair& work, DownloadManager& downloads, Inbox& inbox, std::stop_token stop) {
  const std::filesystem::path folder = platform::join_utf8(work.install_dir, work.id);
  auto source = fetch_repair_source(folder, work.id, work.trusted_keys, [&stop] { return stop.stop_requested(); });
  if (stop.stop_requested()) return;
  RepairPlanned planned{work.id};
  if (!source) {
    planned.refusal = "Reparatur nicht möglich: " + source.error().text();
    inbox.post(std::move(planned));
    return;
  }
  auto request = plan_repair(work.install_dir, source->server, source->release, work.check);
  if (!request) {
    planned.refusal = request.error().text();
    // Only a newer release is an update; an older one would take the
    // installed version back.
    planned.update_offered = compare_versions(source->release.version, work.check.version) > 0;
    inbox.post(std::move(planned));
    return;
  }
  const std::size_t files = work.check.changed.size() + work.check.missing.size();
  // Read before the request is moved into the queue, since the notice needs it afterwards.
  const std::uint64_t bytes = request->fetch_bytes();
  // Null when a job of the entry became unfinished since the click.
  if (!downloads.enqueue_install(std::move(*request))) {
    planned.refusal = std::string("Reparatur nicht möglich: Ein Download dieses Eintrags läuft schon");
    inbox.post(std::move(planned));
    return;
  }
  inbox.post(QueuedNotice{repair_queued_text(work.name, files, bytes), false});
  inbox.post(std::move(planned));
}

}  // namespace ludorin

// "Dateien prüfen", "Reparieren" and the update offered instead of a repair,
// for entries Ludorin installed.
#include "app/library_model.h"
#include "platform/utf8_path.h"

namespace ludorin {

// True while something else is about to change the entry's files: a removal under way or an
// unfinished download job.
bool LibraryModel::files_busy(const std::string& id) const { return being_removed(id) || services_.downloads->has_unfinished_job(id); }

void LibraryModel::check_files(const std::string& id) {
  // FilesChecked names the entry but not the run, so no second check may start while a worker
  // still owes its message: that message would end the wrong check.
  if (const FileCheck* running = file_check(id); (running && running->under_way()) || files_busy(id)) return;
  // Replaces an earlier outcome and brings fresh counters and a fresh stop source, so an old
  // cancel request cannot end the new check.
  FileCheck& check = file_checks_.insert_or_assign(id, FileCheck{}).first->second;
  services_.repaint();  // "Prüfe Dateien … 0 %" shows at once
  // The worker gets copies and a share in the counters, never `check` itself, which belongs to the
  // UI thread.
  services_.tasks.start("file-check", [id, folder = platform::join_utf8(services_.config.install_dir, id),
                              checker = services_.context.install_checker, progress = check.progress,
                              cancel = check.cancel.get_token(), inbox = services_.inbox,
                              repaint = services_.context.repaint](std::stop_token stop) {
    run_file_check(id, folder, checker, *progress, cancel, stop, *inbox, repaint);
  });
}

void LibraryModel::cancel_file_check(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checking) return;
  // This only asks: the entry stays in Checking until the worker's message arrives and take()
  // settles it.
  it->second.cancel.request_stop();
  it->second.cancelling = true;
  services_.repaint();
}

void LibraryModel::take(FilesChecked checked) {
  const auto it = file_checks_.find(checked.id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checking) return;
  // Having no entry is the state before a first check, so the panel offers the check again.
  if (checked.cancelled) {
    file_checks_.erase(it);
    return;
  }
  FileCheck& check = it->second;
  if (checked.result) {
    check.phase = FileCheck::Phase::Checked;
    check.result = std::move(*checked.result);
  } else {
    check.phase = FileCheck::Phase::Failed;
    check.failure = checked.result.error().text();
  }
}

void LibraryModel::repair_files(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checked || it->second.result.whole()) return;
  if (files_busy(id) || is_running(id)) return;
  FileCheck& check = it->second;
  check.phase = FileCheck::Phase::Planning;
  check.repair_refusal.clear();
  check.update_offered = false;
  const LibraryEntry* entry = find_entry(id);
  // The result is copied, not moved: it stays on view during planning and is needed again after a
  // refusal.
  FileRepair work{id, entry ? entry->name : id, services_.config.install_dir, services_.config.trusted_keys, check.result};
  services_.repaint();  // the spinner shows at once
  services_.tasks.start("file-repair", [work = std::move(work), downloads = services_.downloads, inbox = services_.inbox](std::stop_token stop) {
    plan_file_repair(work, *downloads, *inbox, stop);
  });
}

void LibraryModel::take(RepairPlanned planned) {
  const auto it = file_checks_.find(planned.id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Planning) return;
  if (!planned.refusal) {
    // Queued: the downloads tab shows the job, and this panel the button
    // that checks again once it is done.
    file_checks_.erase(it);
    return;
  }
  // Back to Checked with the old result, so the damage stays listed beside the reason.
  it->second.phase = FileCheck::Phase::Checked;
  it->second.repair_refusal = std::move(*planned.refusal);
  it->second.update_offered = planned.update_offered;
}

void LibraryModel::update_instead_of_repair(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || !it->second.update_offered) return;
  const LibraryEntry* entry = find_entry(id);
  if (!entry || !entry->update || files_busy(id) || is_running(id)) return;
  // The install checks what it copies from the installed version and
  // fetches what no longer matches, so the update mends the damage too.
  install_from_server_(entry->update->server, id);
}

// Points into the map, so don't keep it: a cancelled check, a queued repair or a removal erases
// the entry.
const FileCheck* LibraryModel::file_check(const std::string& id) const {
  const auto it = file_checks_.find(id);
  return it == file_checks_.end() ? nullptr : &it->second;
}

}  // namespace ludorin

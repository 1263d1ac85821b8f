// "Dateien prüfen", "Reparieren" and the update offered instead of a repair,
// for entries Ludorin installed.
#include "app/app.h"
#include "platform/utf8_path.h"

namespace ludorin {

bool App::files_busy(const std::string& id) const { return being_removed(id) || downloads_->has_unfinished_job(id); }

void App::check_files(const std::string& id) {
  if (const FileCheck* running = file_check(id); (running && running->under_way()) || files_busy(id)) return;
  FileCheck& check = file_checks_.insert_or_assign(id, FileCheck{}).first->second;
  context_.repaint();  // "Prüfe Dateien … 0 %" shows at once
  tasks_.start("file-check", [id, folder = platform::join_utf8(config_.install_dir, id),
                              checker = context_.install_checker, progress = check.progress,
                              cancel = check.cancel.get_token(), inbox = inbox_,
                              repaint = context_.repaint](std::stop_token stop) {
    run_file_check(id, folder, checker, *progress, cancel, stop, *inbox, repaint);
  });
}

void App::cancel_file_check(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checking) return;
  it->second.cancel.request_stop();
  it->second.cancelling = true;
  context_.repaint();
}

void App::take(FilesChecked checked) {
  const auto it = file_checks_.find(checked.id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checking) return;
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

void App::repair_files(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Checked || it->second.result.whole()) return;
  if (files_busy(id) || running_ids_->lock()->contains(id)) return;
  FileCheck& check = it->second;
  check.phase = FileCheck::Phase::Planning;
  check.repair_refusal.clear();
  check.update_offered = false;
  const LibraryEntry* entry = find_entry(id);
  FileRepair work{id, entry ? entry->name : id, config_.install_dir, config_.trusted_keys, check.result};
  context_.repaint();  // the spinner shows at once
  tasks_.start("file-repair", [work = std::move(work), downloads = downloads_, inbox = inbox_](std::stop_token stop) {
    plan_file_repair(work, *downloads, *inbox, stop);
  });
}

void App::take(RepairPlanned planned) {
  const auto it = file_checks_.find(planned.id);
  if (it == file_checks_.end() || it->second.phase != FileCheck::Phase::Planning) return;
  if (!planned.refusal) {
    // Queued: the downloads tab shows the job, and this panel the button
    // that checks again once it is done.
    file_checks_.erase(it);
    return;
  }
  it->second.phase = FileCheck::Phase::Checked;
  it->second.repair_refusal = std::move(*planned.refusal);
  it->second.update_offered = planned.update_offered;
}

void App::update_instead_of_repair(const std::string& id) {
  const auto it = file_checks_.find(id);
  if (it == file_checks_.end() || !it->second.update_offered) return;
  const LibraryEntry* entry = find_entry(id);
  if (!entry || !entry->update || files_busy(id) || running_ids_->lock()->contains(id)) return;
  // The install checks what it copies from the installed version and
  // fetches what no longer matches, so the update mends the damage too.
  install_from_server(entry->update->server, id);
}

const FileCheck* App::file_check(const std::string& id) const {
  const auto it = file_checks_.find(id);
  return it == file_checks_.end() ? nullptr : &it->second;
}

}  // namespace ludorin

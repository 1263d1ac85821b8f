// Actions on entries Ludorin installed: switching to the previous version
// (renames, on the UI thread) and removing the installation (on the task
// runner: a large folder takes long to delete). The scan that follows shows
// the result.
#include "app/library_model.h"
#include "install/previous_version.h"

namespace ludorin {

void LibraryModel::restore_previous_version(const std::string& id) {
  if (auto done = exchange_previous_version(services_.config.install_dir, id); !done) {
    services_.notify_error(done.error().text());
    return;
  }
  services_.notify_info("Vorherige Version wiederhergestellt");
  start_scan();
}

void LibraryModel::ask_uninstall(const std::string& id) {
  const LibraryEntry* entry = find_entry(id);
  view_state_.uninstall_question = UninstallQuestion{id, entry ? entry->name : id};
  services_.repaint();
}

void LibraryModel::answer_uninstall(bool confirmed) {
  auto question = std::move(view_state_.uninstall_question);
  view_state_.uninstall_question.reset();
  services_.repaint();
  if (confirmed && question) uninstall_entry(question->id);
}

void LibraryModel::uninstall_entry(const std::string& id) {
  if (!being_removed_.insert(id).second) return;  // already under way
  services_.repaint();  // "wird entfernt …" shows at once
  services_.tasks.start("uninstall", [install_dir = services_.config.install_dir, id, inbox = services_.inbox](std::stop_token) {
    const Status done = remove_installation(install_dir, id);
    if (!done) inbox->post(QueuedNotice{done.error().text(), true});
    inbox->post(RemovalFinished{id, done.has_value()});
  });
}



void LibraryModel::take(RemovalFinished removal) {
  being_removed_.erase(removal.id);
  if (!removal.removed) return;
  if (view_state_.selected == removal.id) view_state_.selected.reset();
  if (auto check = file_checks_.find(removal.id); check != file_checks_.end() && !check->second.under_way())
    file_checks_.erase(check);
  start_scan();
}

}  // namespace ludorin

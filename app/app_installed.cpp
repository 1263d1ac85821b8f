// Actions on entries Ludorin installed: switching to the previous version
// (renames, on the UI thread) and removing the installation (on the task
// runner: a large folder takes long to delete). The scan that follows shows
// the result.
#include "app/app.h"
#include "install/previous_version.h"

namespace ludorin {

void App::restore_previous_version(const std::string& id) {
  if (auto done = exchange_previous_version(config_.install_dir, id); !done) {
    notify_error(done.error().text());
    return;
  }
  notify_info("Vorherige Version wiederhergestellt");
  start_scan();
}

void App::ask_uninstall(const std::string& id) {
  const LibraryEntry* entry = find_entry(id);
  library_view_.uninstall_question = UninstallQuestion{id, entry ? entry->name : id};
  context_.repaint();
}

void App::answer_uninstall(bool confirmed) {
  auto question = std::move(library_view_.uninstall_question);
  library_view_.uninstall_question.reset();
  context_.repaint();
  if (confirmed && question) uninstall_entry(question->id);
}

void App::uninstall_entry(const std::string& id) {
  if (!being_removed_.insert(id).second) return;  // already under way
  context_.repaint();  // "wird entfernt …" shows at once
  tasks_.start("uninstall", [install_dir = config_.install_dir, id, inbox = inbox_](std::stop_token) {
    const Status done = remove_installation(install_dir, id);
    if (!done) inbox->post(QueuedNotice{done.error().text(), true});
    inbox->post(RemovalFinished{id, done.has_value()});
  });
}

bool App::being_removed(const std::string& id) const { return being_removed_.contains(id); }

void App::take(RemovalFinished removal) {
  being_removed_.erase(removal.id);
  if (!removal.removed) return;
  if (library_view_.selected == removal.id) library_view_.selected.reset();
  if (auto check = file_checks_.find(removal.id); check != file_checks_.end() && !check->second.under_way())
    file_checks_.erase(check);
  start_scan();
}

}  // namespace ludorin

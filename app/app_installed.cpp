// Actions on entries Ludorin installed: switching to the previous version and
// removing the installation. Both run on the UI thread; the scan that follows
// shows the result.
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
  if (auto done = remove_installation(config_.install_dir, id); !done) {
    notify_error(done.error().text());
    return;
  }
  library_view_.selected.reset();
  start_scan();
}

}  // namespace ludorin

// Settings actions of App: edits of the working copy, "Speichern" and
// "Verwerfen".
#include "app/app.h"

namespace ludorin {

void App::form_changed(bool changed) {
  if (changed) context_.repaint();
}

// A removed row lets the next one move up under the pointer: the rest of a
// double click must not remove that one too.
void App::row_removed(bool removed) {
  if (removed) hold_back_double_click();
  form_changed(removed);
}

void App::add_library_dir() { form_changed(settings_form_.add_library_dir()); }
void App::remove_library_dir(std::size_t index) { row_removed(settings_form_.remove_library_dir(index)); }
void App::add_manual_entry() { form_changed(settings_form_.add_manual_entry()); }
void App::remove_manual_entry_draft(std::size_t index) { row_removed(settings_form_.remove_manual_entry(index)); }
void App::add_server() { form_changed(settings_form_.add_server()); }
void App::remove_server(std::size_t index) { row_removed(settings_form_.remove_server(index)); }
void App::add_trusted_key() { form_changed(settings_form_.add_key()); }
void App::remove_trusted_key(std::size_t index) { row_removed(settings_form_.remove_key(index)); }

bool App::save_live_config() {
  auto saved = save_config(data_dir_, config_);
  if (!saved) notify_error("Einstellungen nicht gespeichert: " + saved.error().text());
  return saved.has_value();
}

void App::save_settings() {
  // Nothing is taken over: the message beside the field says why.
  auto problem = settings_form_.install_dir_problem();
  if (!problem) problem = settings_form_.library_dirs_problem();
  if (problem) {
    notify_error("Einstellungen nicht gespeichert: " + *problem);
    return;
  }
  config_ = settings_form_.draft;
  const bool saved = save_live_config();
  apply_download_settings();
  start_scan();
  if (saved) notify_info("Einstellungen gespeichert");
}

void App::discard_settings() {
  settings_form_.draft = config_;
  context_.repaint();
}

}  // namespace ludorin

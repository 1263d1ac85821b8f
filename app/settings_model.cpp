#include "app/settings_model.h"

#include "app/library_model.h"

namespace ludorin {

SettingsModel::SettingsModel(Services& services, LibraryModel& library) : services_(services), library_(library) {
  form_.draft = services_.config;
}

void SettingsModel::form_changed(bool changed) {
  if (changed) services_.repaint();
}

// A removed row lets the next one move up under the pointer: the rest of a
// double click must not remove that one too.
void SettingsModel::row_removed(bool removed) {
  if (removed) services_.hold_back_double_click();
  form_changed(removed);
}

void SettingsModel::add_library_dir() { form_changed(form_.add_library_dir()); }
void SettingsModel::remove_library_dir(std::size_t index) { row_removed(form_.remove_library_dir(index)); }
void SettingsModel::add_manual_entry() { form_changed(form_.add_manual_entry()); }
void SettingsModel::remove_manual_entry(std::size_t index) { row_removed(form_.remove_manual_entry(index)); }
void SettingsModel::add_server() { form_changed(form_.add_server()); }
void SettingsModel::remove_server(std::size_t index) { row_removed(form_.remove_server(index)); }
void SettingsModel::add_trusted_key() { form_changed(form_.add_key()); }
void SettingsModel::remove_trusted_key(std::size_t index) { row_removed(form_.remove_key(index)); }

void SettingsModel::save() {
  // Nothing is taken over: the message beside the field says why.
  auto problem = form_.install_dir_problem();
  if (!problem) problem = form_.library_dirs_problem();
  if (problem) {
    services_.notify_error("Einstellungen nicht gespeichert: " + *problem);
    return;
  }
  services_.config = form_.draft;
  const bool saved = services_.save_live_config();
  services_.apply_download_settings();
  library_.start_scan();
  if (saved) services_.notify_info("Einstellungen gespeichert");
}

void SettingsModel::discard() {
  form_.draft = services_.config;
  services_.repaint();
}

}  // namespace ludorin

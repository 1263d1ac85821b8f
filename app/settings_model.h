#pragma once
// The settings tab: the working copy that the form edits, its rows, and
// "Speichern" and "Verwerfen".

#include <cstddef>

#include "app/services.h"
#include "app/settings_form.h"

namespace ludorin {

class LibraryModel;

class SettingsModel {
 public:
  // Saved settings are scanned again through the library.
  SettingsModel(Services& services, LibraryModel& library);

  const Services& services() const { return services_; }

  // The settings view edits this copy; "Speichern" copies it back.
  SettingsForm& form() { return form_; }
  const SettingsForm& form() const { return form_; }
  // The working copy differs from the live settings: the tab label says so.
  bool unsaved() const { return form_.draft != services_.config; }

  // The "Hinzufügen" and "Entfernen" rows, on the working copy.
  void add_library_dir();
  void remove_library_dir(std::size_t index);
  void add_manual_entry();
  // A hand-added program not saved yet, by its place in the working copy.
  void remove_manual_entry(std::size_t index);
  void add_server();
  void remove_server(std::size_t index);
  void add_trusted_key();
  void remove_trusted_key(std::size_t index);
  // "Speichern": the working copy becomes the live settings, which are
  // written, applied to the downloads and rescanned, also when the file
  // could not be written. A working copy with a folder that is empty or not
  // a full path is refused instead, with an error notice.
  void save();
  // "Verwerfen": the working copy becomes the live settings again.
  void discard();

 private:
  void form_changed(bool changed);
  void row_removed(bool removed);

  Services& services_;
  LibraryModel& library_;
  SettingsForm form_;
};

}  // namespace ludorin

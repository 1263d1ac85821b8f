#pragma once
// What the settings tab edits before "Speichern": a working copy of the
// settings and the texts typed into its "Hinzufügen" rows. The rules of
// those rows live here; each returns whether it changed the form.

#include <cstddef>
#include <optional>
#include <string>

#include "core/config.h"
#include "platform/system.h"

namespace ludorin {

// A full path in the system's own form, for hints and messages.
inline constexpr const char* kExampleFolder =
    platform::kThisOs == platform::Os::Windows ? "D:\\Spiele" : "/home/anna/Spiele";

inline constexpr const char* kEmptyInstallDirText = "Bitte einen Installationsordner angeben.";

// "… muss ein vollständiger Pfad sein, z. B. {example}."
std::string full_path_needed_text(const std::string& what);

struct SettingsForm {
  Config draft;

  // The inputs outlive tab switches, "Speichern" and "Verwerfen".
  std::string new_library_dir;
  std::string manual_name;
  std::string manual_path;
  bool manual_is_game = true;
  std::string new_server;
  std::string new_key;

  // Set by a refused "Hinzufügen" of a library folder, cleared by the next
  // one that is taken.
  std::optional<std::string> new_library_dir_problem;

  // Appends the trimmed folder; blank input adds nothing, a path that is not
  // a full one is refused with new_library_dir_problem.
  bool add_library_dir();
  // Adds a program by hand: the name falls back to the file stem, the id is
  // its slug with "-2" appended until no other hand-added entry has it.
  bool add_manual_entry();
  // Appends the trimmed address as typed; it is read only when used.
  bool add_server();
  // The new key trimmed and lower-cased, when it is 64 hexadecimal digits.
  std::optional<std::string> key_candidate() const;
  bool add_key();

  // Why the working copy cannot be saved, beside the field concerned: an
  // empty or relative install folder would install into whatever folder the
  // program runs in, a relative library folder scans it.
  std::optional<std::string> install_dir_problem() const;
  std::optional<std::string> library_dirs_problem() const;

  // Out-of-range indices change nothing.
  bool remove_library_dir(std::size_t index);
  bool remove_manual_entry(std::size_t index);
  bool remove_server(std::size_t index);
  bool remove_key(std::size_t index);
};

}  // namespace ludorin

#pragma once
// What the library tab shows: the list on the left and the details of the
// selected entry, as plain data built from the tab's model.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/badge.h"
#include "app/file_check_row.h"
#include "app/library_view_state.h"
#include "app/update_row.h"
#include "launch/launch_status.h"
#include "launch/runners.h"
#include "library/library_entry.h"

namespace ludorin {

class LibraryModel;

inline constexpr const char* kSearchHint = "Suchen …";
inline constexpr const char* kReloadLabel = "Neu laden";
inline constexpr const char* kReloadTooltip = "Bibliothek neu einlesen";
inline constexpr const char* kEmptyLibraryText =
    "Noch nichts gefunden. Lege eine ludorin.toml in deine Projekte, füge einen Bibliotheksordner hinzu oder "
    "installiere etwas vom Server.";
inline constexpr const char* kNothingSelectedText = "Wähle links ein Spiel oder Programm.";
inline constexpr const char* kOpenFolderLabel = "Ordner öffnen";
inline constexpr const char* kRemoveLabel = "Aus Bibliothek entfernen";
inline constexpr const char* kPreviousVersionLabel = "Vorherige Version";
inline constexpr const char* kPreviousVersionTooltip = "Tauscht aktuelle und vorherige Version";
inline constexpr const char* kUninstallLabel = "Deinstallieren";
inline constexpr const char* kBeingRemovedText = "wird entfernt …";
inline constexpr const char* kCancelLabel = "Abbrechen";

struct FilterButton {
  LibraryFilter filter;
  std::string label;  // "Alle", "Spiele", "Programme"
  bool selected = false;
  bool operator==(const FilterButton&) const = default;
};

// One scan result, with each name lower-cased once for the search. Shared
// read-only between the UI thread and the filter job, and kept alive by
// every row list that points into it.
struct LibrarySnapshot {
  std::vector<LibraryEntry> entries;
  std::vector<std::string> lowered_names;
  // The names as the list shows them, control characters escaped.
  std::vector<std::string> shown_names;
};

std::shared_ptr<const LibrarySnapshot> make_library_snapshot(std::vector<LibraryEntry> entries);

// One visible entry. The texts point into a LibrarySnapshot, so building the
// rows copies no names.
struct LibraryRow {
  std::string_view id;
  std::string_view name;
  std::string_view marks;  // "  (läuft)", then "  (Update)"; stay visible when the name is cut
  std::string label() const { return std::string(name) + std::string(marks); }
  bool operator==(const LibraryRow&) const = default;
};

struct LibraryListView {
  bool spinner = false;  // a scan is running
  std::vector<LibraryRow> rows;
  // The empty-library text: only when the list is empty and no scan runs.
  std::optional<std::string> empty_text;
  // What `rows` point into.
  std::shared_ptr<const LibrarySnapshot> source;
};

std::vector<FilterButton> filter_buttons(LibraryFilter current);

// Whether the filter admits the entry's kind and its lower-cased name holds
// the already lower-cased search text (empty: every name).
bool entry_visible(const LibraryEntry& entry, std::string_view lowered_name, LibraryFilter filter,
                   std::string_view lowered_search);

// The visible entries of `library` in list order, with their marks.
std::vector<LibraryRow> filter_rows(const LibrarySnapshot& library, LibraryFilter filter,
                                    std::string_view lowered_search, const std::set<std::string>& running,
                                    const std::set<std::string>& updates);

// The sets the rows mark: a copy of the running set, taken under its lock,
// and the entries whose check found an update.
std::set<std::string> running_set(const LibraryModel& library);
std::set<std::string> ids_with_update(const LibraryModel& library);

LibraryListView library_list_view(const LibraryModel& library, const std::set<std::string>& running,
                                  const std::set<std::string>& updates);
inline LibraryListView library_list_view(const LibraryModel& library) {
  return library_list_view(library, running_set(library), ids_with_update(library));
}

struct StatRow {
  std::string label;
  std::string value;
  bool mono = false;  // paths and addresses
  bool operator==(const StatRow&) const = default;
};

// What follows the statistics, by where the entry came from.
enum class DetailsFooter {
  None,
  InstalledActions,  // space, separator, the update and version rows
  RemoveButton,      // "Aus Bibliothek entfernen"
  Hint,              // the weak "Tipp" line of a project without a usable target
};

struct DetailsView {
  std::string id;
  std::string heading;
  std::vector<Badge> badges;
  LaunchStatus status = LaunchStatus::Unavailable;
  std::string status_line;  // "Auf diesem System: {label} – {explanation}"
  std::string description;  // empty: no description block
  std::string start_label;  // "Starten" or "Läuft …"
  bool start_enabled = false;
  std::vector<StatRow> stats;
  DetailsFooter footer = DetailsFooter::None;
  std::string hint;
  // Installed entries: "Vorherige Version" only while "{id}.old" is a
  // folder; both it and "Deinstallieren" disabled while the entry runs.
  bool previous_version_shown = false;
  bool version_actions_enabled = false;
  // Its installation is being removed: kBeingRemovedText, and nothing can
  // be started or exchanged meanwhile.
  std::optional<std::string> removal_note;
  // Installed entries: the update row above the version actions.
  std::optional<UpdateRow> update_row;
  // Installed entries: "Dateien prüfen" and what it found, below them.
  std::optional<FileCheckRow> file_check_row;
};

// The badges of an entry: kind, version, Windows, Linux, source.
std::vector<Badge> entry_badges(const LibraryEntry& entry);

// nullopt when nothing or an id missing from the list is selected; the
// panel then shows kNothingSelectedText.
std::optional<DetailsView> details_view(const LibraryModel& library, Os os = kThisOs,
                                        const RunnerAvailability& runners = runner_availability());

// The text of the open "Deinstallieren" question; nullopt when none is open.
std::optional<std::string> uninstall_question_text(const LibraryModel& library);

}  // namespace ludorin

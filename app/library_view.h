#pragma once
// What the library tab shows: the list on the left and the details of the
// selected entry, as plain data built from App each frame.

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/badge.h"
#include "launch/launch_status.h"
#include "launch/runners.h"

namespace ludorin {

inline constexpr const char* kSearchHint = "Suchen …";
inline constexpr const char* kReloadLabel = "Neu laden";
inline constexpr const char* kReloadTooltip = "Bibliothek neu einlesen";
inline constexpr const char* kEmptyLibraryText =
    "Noch nichts gefunden. Lege eine ludorin.toml in deine Projekte, füge einen Bibliotheksordner hinzu oder "
    "installiere etwas vom Server.";
inline constexpr const char* kNothingSelectedText = "Wähle links ein Spiel oder Programm.";
inline constexpr const char* kOpenFolderLabel = "Ordner öffnen";
inline constexpr const char* kRemoveLabel = "Aus Bibliothek entfernen";

struct FilterButton {
  LibraryFilter filter;
  std::string label;  // "Alle", "Spiele", "Programme"
  bool selected = false;
  bool operator==(const FilterButton&) const = default;
};

struct LibraryRow {
  std::string id;
  std::string label;  // name, then "  (läuft)", then "  (Update)"
  bool selected = false;
  bool operator==(const LibraryRow&) const = default;
};

struct LibraryListView {
  bool spinner = false;  // a scan is running
  std::vector<LibraryRow> rows;
  // The empty-library text: only when the list is empty and no scan runs.
  std::optional<std::string> empty_text;
};

std::vector<FilterButton> filter_buttons(LibraryFilter current);

// Whether the filter admits the entry's kind and its lower-cased name holds
// the already lower-cased search text (empty: every name).
bool entry_visible(const LibraryEntry& entry, LibraryFilter filter, const std::string& lowered_search);

LibraryListView library_list_view(const App& app);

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
};

// The badges of an entry: kind, version, Windows, Linux, source.
std::vector<Badge> entry_badges(const LibraryEntry& entry);

// nullopt when nothing or an id missing from the list is selected; the
// panel then shows kNothingSelectedText.
std::optional<DetailsView> details_view(const App& app, Os os = kThisOs,
                                        const RunnerAvailability& runners = runner_availability());

}  // namespace ludorin

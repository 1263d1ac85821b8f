#pragma once
// The file check rows in the details panel of an installed entry, as plain
// data.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/colour.h"
#include "app/file_check.h"

namespace ludorin {

inline constexpr const char* kCheckFilesLabel = "Dateien prüfen";
inline constexpr const char* kCancelCheckLabel = "Abbrechen";
inline constexpr const char* kRepairLabel = "Reparieren";
inline constexpr const char* kUpdateInsteadLabel = "Aktualisieren";
inline constexpr const char* kFilesWholeText = "Alle Dateien sind unverändert.";
inline constexpr const char* kPlanningRepairText = "Reparatur wird vorbereitet …";
// Each list shows at most this many paths, then "… und {n} weitere".
inline constexpr std::size_t kListedPathsMax = 12;

struct FileCheckRow {
  // "Dateien prüfen", unless a check or a repair plan runs.
  bool check_shown = true;
  bool check_enabled = true;
  // A check runs: "Prüfe Dateien … {n} %" with a bar and "Abbrechen".
  std::string progress_text;
  float progress = 0.0f;  // 0 to 1
  bool cancel_shown = false;
  bool cancel_enabled = false;
  // What the last check found: kFilesWholeText, "{n} Dateien beschädigt:" or
  // the failure; empty: nothing checked yet.
  std::string result_text;
  std::optional<Rgb> result_colour;
  // "Verändert: {path}", "Fehlt: {path}", each list cut after
  // kListedPathsMax with "… und {n} weitere".
  std::vector<std::string> lines;
  // Weak: "{n} zusätzliche Dateien … bleiben unberührt."; empty: none.
  std::string extra_text;
  bool repair_shown = false;
  bool repair_enabled = false;
  // "Reparieren" was clicked: a spinner and kPlanningRepairText.
  bool planning = false;
  // Why the last "Reparieren" queued nothing, in light red.
  std::string refusal;
  // "Aktualisieren": the server serves a newer version now.
  bool update_shown = false;
  bool update_enabled = false;
  bool operator==(const FileCheckRow&) const = default;
};

// `busy`: a job of the entry is unfinished or its installation is being
// removed, so its files are about to change. `running`: its program runs,
// so nothing may replace them now.
FileCheckRow file_check_row(const FileCheck* check, bool busy, bool running);

}  // namespace ludorin

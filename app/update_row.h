#pragma once
// The update row in the details panel of an installed entry, as plain data.

#include <optional>
#include <string>

#include "app/colour.h"
#include "server/update_status.h"

namespace ludorin {

inline constexpr const char* kCheckingText = "Suche nach Updates …";
inline constexpr const char* kUpToDateText = "Aktuell";
inline constexpr const char* kInstallUpdateLabel = "Update installieren";
inline constexpr const char* kCheckUpdatesLabel = "Nach Updates suchen";

struct UpdateRow {
  bool spinner = false;  // a check is running
  std::string text;      // empty: nothing before the buttons
  bool strong = false;   // "Version {version} verfügbar"
  std::optional<Rgb> colour;
  bool install_shown = false;  // "Update installieren"
  bool install_enabled = false;
  // "Nach Updates suchen" always ends the row.
  std::string notes;  // the release notes, dimmed below the row; empty: none
  bool operator==(const UpdateRow&) const = default;
};

// `busy`: a job of the entry is unfinished or its program runs, so nothing
// may be installed now.
UpdateRow update_row(const std::optional<UpdateStatus>& status, bool busy);

}  // namespace ludorin

/*
 * Turns an entry's update status into plain row data: the status kind picks text, colour and
 * install button, then a warning is appended whatever the kind was.
 */
#include "app/update_row.h"

#include "core/error_in_german.h"
#include "core/text.h"

namespace ludorin {

UpdateRow update_row(const std::optional<UpdateStatus>& status, bool busy) {
  UpdateRow row;
  if (!status) return row;
  switch (status->kind) {
    case UpdateStatus::Kind::Checking:
      row.spinner = true;
      row.text = kCheckingText;
      break;
    case UpdateStatus::Kind::UpToDate: row.text = kUpToDateText; break;
    case UpdateStatus::Kind::Available:
      // With no release there is no version to name, so the row offers no install; a warning is
      // still added below.
      if (!status->release) break;
      row.text = "Version " + status->release->version + " verfügbar";
      row.strong = true;
      row.install_shown = true;
      row.install_enabled = !busy;
      row.notes = status->release->notes;
      break;
    case UpdateStatus::Kind::CheckFailed:
      row.text = "Update-Prüfung fehlgeschlagen: " + printable(error_in_german(status->error));
      row.colour = kNoticeErrorColour;
      break;
    case UpdateStatus::Kind::OlderThanSeen:
      row.text = status->error;
      row.colour = kNoticeErrorColour;
      break;
  }
  // A server that may be stuck is said beside whatever it answered.
  if (!status->warning.empty()) {
    // The dash stands only between two texts: "Aktuell" becomes "Aktuell – " plus the warning,
    // while an empty row shows the warning alone.
    row.text += (row.text.empty() ? "" : " – ") + status->warning;
    row.colour = kNoticeErrorColour;
  }
  return row;
}

}  // namespace ludorin

/*
 * Turns the state of one file check into the texts, colours and flags of the details panel,
 * without changing that state. The phase decides how far it gets: a running or failed check
 * returns early, while a finished one lists the damage and then offers either a repair or an
 * update. Planning shares the finished path because the earlier result still stands while the
 * repair is prepared.
 */
#include "app/file_check_row.h"

#include "core/error_in_german.h"
#include "core/format.h"
#include "core/text.h"

namespace ludorin {

namespace {

void list_paths(const char* prefix, const std::vector<std::string>& paths, std::vector<std::string>& lines) {
  // The limit holds per call, so changed and missing files are cut separately. 14 paths give 12
  // lines and then "… und 2 weitere"; exactly 12 get no such line.
  for (std::size_t i = 0; i < paths.size() && i < kListedPathsMax; ++i)
    lines.push_back(prefix + printable(paths[i]));
  if (paths.size() > kListedPathsMax) lines.push_back("… und " + std::to_string(paths.size() - kListedPathsMax) + " weitere");
}

std::string extra_files_text(std::size_t n) {
  if (n == 0) return "";
  if (n == 1) return "1 zusätzliche Datei (etwa ein Spielstand) bleibt unberührt.";
  return std::to_string(n) + " zusätzliche Dateien (etwa Spielstände) bleiben unberührt.";
}

}  // namespace

FileCheckRow file_check_row(const FileCheck* check, bool busy, bool running) {
  FileCheckRow row;
  row.check_enabled = !busy;
  // Nothing checked, or the check was dropped: the defaults leave just the check button.
  if (!check) return row;
  switch (check->phase) {
    case FileCheck::Phase::Checking: {
      const int percent = check->progress->percent();
      row.check_shown = false;
      row.progress_text = "Prüfe Dateien … " + std::to_string(percent) + " %";
      row.progress = static_cast<float>(percent) / 100.0f;
      row.cancel_shown = true;
      row.cancel_enabled = !check->cancelling;
      return row;
    }
    case FileCheck::Phase::Failed:
      row.result_text = "Prüfung fehlgeschlagen: " + printable(error_in_german(check->failure));
      row.result_colour = kNoticeErrorColour;
      return row;
    case FileCheck::Phase::Checked:
    case FileCheck::Phase::Planning: break;
  }
  const InstallCheck& found = check->result;
  if (found.whole()) {
    row.result_text = kFilesWholeText;
  } else {
    row.result_text = format_count(found.changed.size() + found.missing.size(), "Datei", "Dateien") + " beschädigt:";
    row.result_colour = kNoticeErrorColour;
    list_paths("Verändert: ", found.changed, row.lines);
    list_paths("Fehlt: ", found.missing, row.lines);
  }
  row.extra_text = extra_files_text(found.extra.size());
  if (check->phase == FileCheck::Phase::Planning) {
    row.check_shown = false;
    row.planning = true;
    return row;
  }
  if (!check->repair_refusal.empty()) {
    row.refusal = printable(error_in_german(check->repair_refusal));
    row.update_shown = check->update_offered;
    // An update replaces files too, so it waits for the same conditions as a repair.
    row.update_enabled = row.update_shown && !busy && !running;
  }
  // A server that serves a newer version refuses every repair: only the
  // update is offered then.
  if (!found.whole() && !row.update_shown) {
    row.repair_shown = true;
    row.repair_enabled = !busy && !running;
  }
  return row;
}

}  // namespace ludorin

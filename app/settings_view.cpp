/*
 * Turns the settings model into the plain data drawn in one frame. Rows, labels and problems come
 * from the working copy; the live settings only tell which hand-added programs are still unsaved.
 * Nothing is kept between calls, so an edit shows at the next call.
 */
#include "app/settings_view.h"

#include <algorithm>

#include "app/settings_model.h"
#include "platform/utf8_path.h"

namespace ludorin {

std::string_view runner_choice_label(LinuxRunner runner) {
  for (const RunnerChoice& c : kRunnerChoices)
    if (c.runner == runner) return c.label;
  // A value not in the table reads as the first choice, so the closed drop-down is not blank.
  return kRunnerChoices[0].label;
}

SettingsView settings_view(const SettingsModel& settings, const RunnerAvailability& runners) {
  const SettingsForm& form = settings.form();
  const Config& draft = form.draft;
  SettingsView v;
  v.library_dirs.reserve(draft.library_dirs.size());
  for (const auto& dir : draft.library_dirs) v.library_dirs.push_back(platform::utf8_text(dir));
  const auto& saved = settings.services().config.manual_entries;
  for (std::size_t i = 0; i < draft.manual_entries.size(); ++i) {
    const ManualEntry& m = draft.manual_entries[i];
    // Whole entries are compared. The index is the place in the draft: with A saved and B new in
    // [A, B], B gets 1, which remove_manual_entry() expects.
    if (std::find(saved.begin(), saved.end(), m) == saved.end())
      v.pending_manual.push_back({m.name + " – " + platform::utf8_text(m.exe), i});
  }
  v.servers = draft.servers;
  v.trusted_keys = draft.trusted_keys;
  v.add_key_enabled = form.key_candidate().has_value();
  v.runner = runner_choice_label(draft.linux_runner);
  const auto yes_no = [](bool found) { return found ? "ja" : "nein"; };
  v.runners_found = std::string("Gefunden: umu-run ") + yes_no(runners.umu_run.has_value()) + "  ·  wine " +
                    yes_no(runners.wine.has_value());
  v.config_folder = "Konfiguration: " + platform::utf8_text(settings.services().data_dir.root());
  v.install_dir_problem = form.install_dir_problem();
  v.library_dirs_problem = form.library_dirs_problem();
  v.new_library_dir_problem = form.new_library_dir_problem;
  return v;
}

}  // namespace ludorin

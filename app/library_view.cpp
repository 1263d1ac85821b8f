/*
 * Turns the library model's state into plain values to draw: the row list, the badges, the details
 * panel and the uninstall question. make_library_snapshot prepares a scan's names once, and
 * filter_rows afterwards only compares and points into that snapshot. Since filter_rows gets all
 * it needs as arguments and never touches the model, a background job can run it on a shared
 * snapshot. details_view instead reads the model, the configuration, the running set and the
 * download jobs afresh on each call, so its result describes that moment only.
 */
#include "app/library_view.h"

#include "app/library_model.h"

#include <map>
#include <set>

#include "core/format.h"
#include "core/text.h"
#include "install/previous_version.h"
#include "platform/lower_case.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace {

constexpr Rgb kNeutral{70, 70, 90};
constexpr Rgb kYes{40, 120, 60};
constexpr Rgb kNo{110, 40, 40};
constexpr Rgb kVia{150, 110, 30};
constexpr Rgb kSource{60, 60, 60};

}  // namespace

std::vector<FilterButton> filter_buttons(LibraryFilter current) {
  std::vector<FilterButton> out = {
      {LibraryFilter::All, "Alle"}, {LibraryFilter::Games, "Spiele"}, {LibraryFilter::Programs, "Programme"}};
  for (auto& b : out) b.selected = b.filter == current;
  return out;
}

bool entry_visible(const LibraryEntry& entry, std::string_view lowered_name, LibraryFilter filter,
                   std::string_view lowered_search) {
  if (filter == LibraryFilter::Games && entry.kind != EntryKind::Game) return false;
  if (filter == LibraryFilter::Programs && entry.kind != EntryKind::Program) return false;
  // A plain substring search, so "rail" finds "trail". Both sides must have gone through the same
  // lower-casing: a capital left in the search text would match no lowered name.
  return lowered_search.empty() || lowered_name.find(lowered_search) != std::string_view::npos;
}

std::set<std::string> running_set(const LibraryModel& library) { return library.services().running_ids->copy(); }

// Only Available counts. Starting a new check sets the entry to Checking, so its mark disappears
// until that check reports an update again.
std::set<std::string> ids_with_update(const LibraryModel& library) {
  std::set<std::string> updates;
  for (const auto& [id, status] : library.update_statuses())
    if (status.kind == UpdateStatus::Kind::Available) updates.insert(id);
  return updates;
}

// The three vectors run parallel: index i means the same entry in each, and filter_rows relies on
// it. Rows hold views into these strings, so the snapshot is handed out as const.
std::shared_ptr<const LibrarySnapshot> make_library_snapshot(std::vector<LibraryEntry> entries) {
  auto snapshot = std::make_shared<LibrarySnapshot>();
  snapshot->lowered_names.reserve(entries.size());
  snapshot->shown_names.reserve(entries.size());
  for (const LibraryEntry& e : entries) {
    snapshot->lowered_names.push_back(platform::lower_case(e.name));
    snapshot->shown_names.push_back(printable(e.name));
  }
  // Moved only now, because the loop above still reads the names from `entries`.
  snapshot->entries = std::move(entries);
  return snapshot;
}

std::vector<LibraryRow> filter_rows(const LibrarySnapshot& library, LibraryFilter filter,
                                    std::string_view lowered_search, const std::set<std::string>& running,
                                    const std::set<std::string>& updates) {
  // Indexed by two bits, 1 for running and 2 for an update: an entry with both gives 1 + 2 = 3,
  // the last text. The literals live as long as the program, so a row may keep a view of them.
  static constexpr std::string_view kMarks[] = {"", "  (läuft)", "  (Update)", "  (läuft)  (Update)"};
  std::vector<LibraryRow> rows;
  for (std::size_t i = 0; i < library.entries.size(); ++i) {
    const LibraryEntry& e = library.entries[i];
    if (!entry_visible(e, library.lowered_names[i], filter, lowered_search)) continue;
    const std::size_t marks = (running.contains(e.id) ? 1 : 0) + (updates.contains(e.id) ? 2 : 0);
    // The id is taken from the snapshot's entry, not from the sets, which may be gone once the
    // rows are in use.
    rows.push_back(LibraryRow{e.id, library.shown_names[i], kMarks[marks]});
  }
  return rows;
}

LibraryListView library_list_view(const LibraryModel& library, const std::set<std::string>& running,
                                  const std::set<std::string>& updates) {
  LibraryListView view;
  view.spinner = library.scan_running();
  view.source = library.snapshot();
  // During a scan of a still empty library only the spinner shows. A search or filter that matches
  // nothing does not come through here, so it yields no rows and no empty-library text.
  if (view.source->entries.empty()) {
    if (!view.spinner) view.empty_text = kEmptyLibraryText;
    return view;
  }
  const LibraryViewState& ui = library.view_state();
  // The rows point into the object behind `view.source`, so they stay valid when the view is
  // copied or moved. The lowered search text is a temporary that no row refers to.
  view.rows = filter_rows(*view.source, ui.filter, platform::lower_case(ui.search_text), running, updates);
  return view;
}

std::vector<Badge> entry_badges(const LibraryEntry& e) {
  std::vector<Badge> out;
  out.push_back({e.kind == EntryKind::Game ? "Spiel" : "Programm", kNeutral});
  if (!e.version.empty()) out.push_back({"v" + e.version, kNeutral});
  out.push_back(e.windows ? Badge{"Windows: ja", kYes} : Badge{"Windows: nein", kNo});
  // Native wins: an entry with both targets shows "Linux: nativ", and Proton is named only when
  // Windows is the sole target.
  if (e.linux) out.push_back({"Linux: nativ", kYes});
  else if (e.windows) out.push_back({"Linux: über Proton", kVia});
  else out.push_back({"Linux: nein", kNo});
  out.push_back({std::string(entry_source_label(e.source)), kSource});
  return out;
}

std::optional<DetailsView> details_view(const LibraryModel& library, Os os, const RunnerAvailability& runners) {
  const auto& selected = library.view_state().selected;
  if (!selected) return std::nullopt;
  const LibraryEntry* found = library.find_entry(*selected);
  const Services& shared = library.services();
  // The selection is kept as an id, so a later scan may no longer contain it; that counts as
  // nothing selected.
  if (found == nullptr) return std::nullopt;
  const LibraryEntry& e = *found;

  DetailsView v;
  v.id = e.id;
  v.heading = printable(e.name);
  v.badges = entry_badges(e);
  v.status = launch_status(e, os, shared.config.linux_runner, runners);
  v.status_line = "Auf diesem System: " + std::string(launch_status_label(v.status)) + " – " +
                  std::string(launch_status_explanation(v.status));
  v.description = printable(e.description);

  // One lock at a time, each released before the next.
  const bool running = shared.running_ids->lock()->contains(e.id);
  const bool job_pending = shared.downloads->has_unfinished_job(e.id);
  const bool removing = library.being_removed(e.id);
  PlayStats stats;
  const State& state = shared.state_snapshot();
  // An entry without a play record keeps the default PlayStats.
  if (auto it = state.play.find(e.id); it != state.play.end()) stats = it->second;
  v.start_label = running ? "Läuft …" : "Starten";
  // start_selected goes by this flag too, so a pending job or a removal also stops a start from
  // there.
  v.start_enabled = allows_start(v.status) && !job_pending && !running && !removing;
  if (removing) v.removal_note = kBeingRemovedText;

  v.stats = {
      {"Spielzeit", format_duration(stats.seconds)},
      {"Zuletzt gestartet", format_relative_time(stats.last_played, shared.clock().unix_seconds())},
      {"Starts", std::to_string(stats.launches)},
      {"Ordner", platform::utf8_text(e.dir), true},
  };
  if (e.update) v.stats.push_back({"Update-Server", e.update->server, true});

  switch (e.source) {
    case EntrySource::Installed:
      v.footer = DetailsFooter::InstalledActions;
      v.previous_version_shown = has_previous_version(shared.config.install_dir, e.id);
      v.version_actions_enabled = !running && !removing;
      v.update_row = update_row(library.update_status(e.id), running || job_pending);
      // A removal counts as busy here just like an unfinished job, while running is passed
      // separately.
      v.file_check_row = file_check_row(library.file_check(e.id), job_pending || removing, running);
      break;
    case EntrySource::Manual: v.footer = DetailsFooter::RemoveButton; break;
    case EntrySource::ProjectFolder:
      // With any other status the footer stays None.
      if (v.status == LaunchStatus::Unavailable) {
        v.footer = DetailsFooter::Hint;
        v.hint = "Tipp: In der ludorin.toml fehlt ein [launch.windows]- oder [launch.linux]-Eintrag.";
      }
      break;
  }
  return v;
}

std::optional<std::string> uninstall_question_text(const LibraryModel& library) {
  const auto& question = library.view_state().uninstall_question;
  // The name comes from the question itself, so the text does not depend on the entry still being
  // in the library.
  if (!question) return std::nullopt;
  return question->name +
         " deinstallieren? Auch eigene Dateien im Installationsordner (zum Beispiel Spielstände) werden gelöscht.";
}

}  // namespace ludorin

// The library tab: the list with search and filter on the left, the details
// of the selected entry in the centre. Only drawing; the content comes from
// app/library_view.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "app/library_model.h"
#include "app/library_view.h"
#include "app/text_fit.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

// Selectable as wide as its text, for a row of choices.
bool inline_selectable(const std::string& label, bool selected) {
  return ImGui::Selectable(label.c_str(), selected, 0, ImGui::CalcTextSize(label.c_str()));
}

void draw_stats(const std::vector<StatRow>& rows) {
  // Column widths are set here rather than fitted: fitting needs a second
  // frame, and the window draws only when something happens.
  float label_width = 0.0f;
  for (const StatRow& row : rows) label_width = std::max(label_width, ImGui::CalcTextSize(row.label.c_str()).x);
  if (!ImGui::BeginTable("##stats", 2)) return;
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, label_width + 16.0f);
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
  for (const StatRow& row : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(row.label.c_str());
    ImGui::TableNextColumn();
    if (row.mono) text_mono(row.value);
    else ImGui::TextUnformatted(row.value.c_str());
  }
  ImGui::EndTable();
}

// One row of the list. The name is drawn as plain text over an unlabelled
// selectable: as a widget label, everything from a "##" in a name on would
// be taken for its id and not shown. It goes straight into the draw list,
// since as a text item it would be measured and laid out once more per row.
// A name too long for the row is cut with "…" and shown whole on hover; the
// running and update marks stay visible.
bool entry_row(const LibraryRow& row, bool selected) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const bool clicked = ImGui::Selectable("##entry", selected);
  const bool hovered = ImGui::IsItemHovered();
  const float marks_width = row.marks.empty() ? 0.0f : text_width(row.marks);
  std::string_view name = row.name;
  float name_width = text_width(name);
  std::string cut;
  if (name_width > width - marks_width) {
    cut = fit_with_ellipsis(row.name, width - marks_width, text_width);
    name = cut;
    name_width = text_width(name);
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  draw->AddText(pos, colour, name.data(), name.data() + name.size());
  if (!row.marks.empty())
    draw->AddText(ImVec2(pos.x + name_width, pos.y), colour, row.marks.data(), row.marks.data() + row.marks.size());
  if (hovered && !cut.empty()) {
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(row.name.data(), row.name.data() + row.name.size());
    ImGui::EndTooltip();
  }
  return clicked;
}

// The start button: text of size 18, at least 140 × 36.
bool start_button(const DetailsView& v) {
  if (fonts().large) ImGui::PushFont(fonts().large);
  const ImVec2 text = ImGui::CalcTextSize(v.start_label.c_str());
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 size(std::max(140.0f, text.x + 2 * padding.x), std::max(36.0f, text.y + 2 * padding.y));
  ImGui::BeginDisabled(!v.start_enabled);
  const bool clicked = ImGui::Button(v.start_label.c_str(), size);
  ImGui::EndDisabled();
  if (fonts().large) ImGui::PopFont();
  return clicked;
}

// Scrolls the list so the selected row is inside the visible part.
void scroll_row_into_view(const LibraryListView& view, const std::optional<std::string>& selected,
                          float row_height) {
  const auto it = std::find_if(view.rows.begin(), view.rows.end(),
                               [&](const LibraryRow& r) { return r.id == selected; });
  if (it == view.rows.end()) return;
  const float top = static_cast<float>(it - view.rows.begin()) * row_height;
  const float visible = ImGui::GetWindowHeight();
  if (top < ImGui::GetScrollY()) ImGui::SetScrollY(top);
  else if (top + row_height > ImGui::GetScrollY() + visible) ImGui::SetScrollY(top + row_height - visible);
}

// The question before "Deinstallieren" removes anything, as a small modal.
void uninstall_question(LibraryModel& library) {
  const auto answer = question_modal("##uninstall-question", uninstall_question_text(library), kUninstallLabel,
                                     kCancelLabel, [&] { library.services().repaint_within(std::chrono::milliseconds(0)); });
  if (answer) library.answer_uninstall(*answer);
}

// The update row and the notes below it; returns which button was clicked:
// "Update installieren", "Nach Updates suchen".
std::pair<bool, bool> update_row(LibraryModel& library, const UpdateRow& row) {
  std::pair<bool, bool> clicked{false, false};
  if (row.spinner) {
    spinner();
    library.services().repaint_within(std::chrono::milliseconds(100));  // keeps it turning
    ImGui::SameLine();
  }
  if (!row.text.empty()) {
    if (row.strong && fonts().strong) ImGui::PushFont(fonts().strong);
    if (row.colour) text_coloured(*row.colour, row.text);
    else ImGui::TextUnformatted(row.text.c_str());
    if (row.strong && fonts().strong) ImGui::PopFont();
    ImGui::SameLine();
  }
  if (row.install_shown) {
    ImGui::BeginDisabled(!row.install_enabled);
    clicked.first = ImGui::Button(kInstallUpdateLabel);
    ImGui::EndDisabled();
    ImGui::SameLine();
  }
  clicked.second = ImGui::Button(kCheckUpdatesLabel);
  if (!row.notes.empty()) {
    ImGui::PushTextWrapPos(0.0f);
    text_weak(row.notes);
    ImGui::PopTextWrapPos();
  }
  return clicked;
}

// "Vorherige Version" and "Deinstallieren"; returns which was clicked.
std::pair<bool, bool> version_actions(const DetailsView& v) {
  std::pair<bool, bool> clicked{false, false};
  ImGui::BeginDisabled(!v.version_actions_enabled);
  if (v.previous_version_shown) {
    clicked.first = ImGui::Button(kPreviousVersionLabel);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", kPreviousVersionTooltip);
    ImGui::SameLine();
  }
  clicked.second = ImGui::Button(kUninstallLabel);
  ImGui::EndDisabled();
  return clicked;
}

struct FileCheckClicks {
  bool check = false, cancel = false, repair = false, update = false;
};

// "Dateien prüfen" or the running check's progress, then what it found and
// the repair or update it offers.
FileCheckClicks file_check_rows(LibraryModel& library, const FileCheckRow& row) {
  FileCheckClicks clicked;
  if (row.cancel_shown) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(row.progress_text.c_str());
    ImGui::SameLine();
    ImGui::ProgressBar(row.progress, ImVec2(160.0f, 0.0f), "");
    ImGui::SameLine();
    ImGui::BeginDisabled(!row.cancel_enabled);
    clicked.cancel = ImGui::Button(kCancelCheckLabel);
    ImGui::EndDisabled();
  }
  if (row.check_shown) {
    ImGui::BeginDisabled(!row.check_enabled);
    clicked.check = ImGui::Button(kCheckFilesLabel);
    ImGui::EndDisabled();
    if (!row.result_text.empty()) ImGui::SameLine();
  }
  if (!row.result_text.empty()) {
    ImGui::AlignTextToFramePadding();
    if (row.result_colour) text_wrapped_coloured(*row.result_colour, row.result_text);
    else ImGui::TextWrapped("%s", row.result_text.c_str());
  }
  if (!row.lines.empty()) {
    ImGui::Indent();
    for (const std::string& line : row.lines) text_mono(line);
    ImGui::Unindent();
  }
  if (!row.extra_text.empty()) {
    ImGui::PushTextWrapPos(0.0f);
    text_weak(row.extra_text);
    ImGui::PopTextWrapPos();
  }
  if (row.planning) {
    spinner();
    library.services().repaint_within(std::chrono::milliseconds(100));  // keeps it turning
    ImGui::SameLine();
    ImGui::TextUnformatted(kPlanningRepairText);
  }
  if (row.repair_shown) {
    ImGui::BeginDisabled(!row.repair_enabled);
    clicked.repair = ImGui::Button(kRepairLabel);
    ImGui::EndDisabled();
  }
  if (!row.refusal.empty()) text_wrapped_coloured(kNoticeErrorColour, row.refusal);
  if (row.update_shown) {
    ImGui::BeginDisabled(!row.update_enabled);
    clicked.update = ImGui::Button(kUpdateInsteadLabel);
    ImGui::EndDisabled();
  }
  return clicked;
}

}  // namespace

void draw_library_list(LibraryModel& library) {
  LibraryViewState& state = library.view_state();
  // Keys act on the list unless a text field has the keyboard; Escape also
  // clears the search when it leaves the search field.
  const bool typing = ImGui::GetIO().WantTextInput;
  const bool escape = key_pressed(Key::Escape);
  if (key_chord_pressed(Key::F)) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##search", kSearchHint, &state.search_text);
  if (escape && (ImGui::IsItemDeactivated() || !typing)) library.clear_search();
  if (!typing) {
    if (key_pressed(Key::Down)) library.move_selection(1);
    if (key_pressed(Key::Up)) library.move_selection(-1);
    if (key_pressed(Key::Enter)) library.start_selected();
  }

  for (const FilterButton& b : filter_buttons(state.filter)) {
    if (inline_selectable(b.label, b.selected)) library.set_filter(b.filter);
    ImGui::SameLine();
  }
  if (ImGui::SmallButton(kReloadLabel)) library.start_scan();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kReloadTooltip);
  ImGui::Separator();

  // Taken after the inputs above, so this frame's search and filter apply.
  const LibraryListView& view = library.rows();
  if (view.spinner) {
    spinner();
    library.services().repaint_within(std::chrono::milliseconds(100));  // keeps it turning
  }
  ImGui::BeginChild("##entries");
  const float row_height = ImGui::GetTextLineHeightWithSpacing();
  if (state.scroll_to_selected) {
    scroll_row_into_view(view, state.selected, row_height);
    state.scroll_to_selected = false;
  }
  // Only the visible rows are submitted.
  std::optional<std::string> clicked;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(view.rows.size()), row_height);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const LibraryRow& row = view.rows[static_cast<std::size_t>(i)];
      ImGui::PushID(row.id.data(), row.id.data() + row.id.size());
      if (entry_row(row, state.selected == row.id)) clicked = std::string(row.id);
      ImGui::PopID();
    }
  }
  clipper.End();
  if (view.empty_text) ImGui::TextWrapped("%s", view.empty_text->c_str());
  ImGui::EndChild();
  if (clicked) library.select_entry(*clicked);
}

void draw_details(LibraryModel& library) {
  uninstall_question(library);
  const auto v = details_view(library);
  if (!v) {
    ImGui::TextUnformatted(kNothingSelectedText);
    return;
  }
  heading_wrapped(v->heading);
  badges(v->badges);
  vertical_space(4);
  ImGui::TextWrapped("%s", v->status_line.c_str());
  if (!v->description.empty()) {
    vertical_space(6);
    ImGui::TextWrapped("%s", v->description.c_str());
  }

  vertical_space(10);
  const bool start = start_button(*v);
  ImGui::SameLine();
  const bool open = ImGui::Button(kOpenFolderLabel);
  if (v->removal_note) {
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    text_weak(*v->removal_note);
  }

  vertical_space(10);
  draw_stats(v->stats);

  bool remove = false;
  std::pair<bool, bool> installed{false, false};  // "Vorherige Version", "Deinstallieren"
  std::pair<bool, bool> update{false, false};     // "Update installieren", "Nach Updates suchen"
  FileCheckClicks files;
  switch (v->footer) {
    case DetailsFooter::None: break;
    case DetailsFooter::InstalledActions:
      vertical_space(10);
      ImGui::Separator();
      if (v->update_row) update = update_row(library, *v->update_row);
      installed = version_actions(*v);
      if (v->file_check_row) {
        vertical_space(6);
        files = file_check_rows(library, *v->file_check_row);
      }
      break;
    case DetailsFooter::RemoveButton:
      vertical_space(10);
      remove = ImGui::Button(kRemoveLabel);
      break;
    case DetailsFooter::Hint:
      vertical_space(10);
      text_weak(v->hint);
      break;
  }

  // Actions last: they may replace the library or the selection.
  if (const LibraryEntry* entry = library.find_entry(v->id)) {
    const LibraryEntry copy = *entry;
    if (start) library.start_entry(copy);
    if (open) library.open_folder(copy);
  }
  if (remove) library.remove_manual_entry(v->id);
  if (update.first) library.install_update(v->id);
  if (update.second) library.start_update_checks(v->id);
  if (installed.first) library.restore_previous_version(v->id);
  if (installed.second) library.ask_uninstall(v->id);
  if (files.check) library.check_files(v->id);
  if (files.cancel) library.cancel_file_check(v->id);
  if (files.repair) library.repair_files(v->id);
  if (files.update) library.update_instead_of_repair(v->id);
}

}  // namespace ludorin::ui

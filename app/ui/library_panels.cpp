// The library tab: the list with search and filter on the left, the details
// of the selected entry in the centre. Only drawing; the content comes from
// app/library_view.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>

#include "app/app.h"
#include "app/library_view.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

void vertical_space(float height) { ImGui::Dummy(ImVec2(0.0f, height)); }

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
// be taken for its id and not shown.
bool entry_row(const LibraryRow& row) {
  const ImVec2 pos = ImGui::GetCursorPos();
  const bool clicked = ImGui::Selectable("##entry", row.selected);
  ImGui::SetCursorPos(pos);
  ImGui::TextUnformatted(row.label.c_str(), row.label.c_str() + row.label.size());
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

}  // namespace

void draw_library_list(App& app) {
  ImGui::SetNextItemWidth(-FLT_MIN);
  ImGui::InputTextWithHint("##search", kSearchHint, &app.library_view_state().search_text);

  for (const FilterButton& b : filter_buttons(app.library_view_state().filter)) {
    if (inline_selectable(b.label, b.selected)) app.library_view_state().filter = b.filter;
    ImGui::SameLine();
  }
  if (ImGui::SmallButton(kReloadLabel)) app.start_scan();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", kReloadTooltip);
  ImGui::Separator();

  // Built after the inputs above, so this frame's search and filter apply.
  const LibraryListView view = library_list_view(app);
  if (view.spinner) {
    spinner();
    app.repaint_within(std::chrono::milliseconds(100));  // keeps it turning
  }
  ImGui::BeginChild("##entries");
  for (const LibraryRow& row : view.rows) {
    ImGui::PushID(row.id.c_str(), row.id.c_str() + row.id.size());
    if (entry_row(row)) app.library_view_state().selected = row.id;
    ImGui::PopID();
  }
  if (view.empty_text) ImGui::TextWrapped("%s", view.empty_text->c_str());
  ImGui::EndChild();
}

void draw_details(App& app) {
  const auto v = details_view(app);
  if (!v) {
    ImGui::TextUnformatted(kNothingSelectedText);
    return;
  }
  heading(v->heading);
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

  vertical_space(10);
  draw_stats(v->stats);

  bool remove = false;
  switch (v->footer) {
    case DetailsFooter::None: break;
    case DetailsFooter::InstalledActions:
      // The update and version rows of installed entries go below this.
      vertical_space(10);
      ImGui::Separator();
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
  if (const LibraryEntry* entry = app.find_entry(v->id)) {
    const LibraryEntry copy = *entry;
    if (start) app.start_entry(copy);
    if (open) app.open_folder(copy);
  }
  if (remove) app.remove_manual_entry(v->id);
}

}  // namespace ludorin::ui

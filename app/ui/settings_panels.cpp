// The settings tab: library, updates and downloads, security, Linux, then
// "Speichern" and "Verwerfen". Only drawing; the inputs edit the working
// copy in place, the texts and rules come from app/settings_view and
// app/settings_form.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_model.h"
#include "app/settings_view.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"
#include "platform/utf8_path.h"

namespace ludorin::ui {

namespace {

void text_strong(const char* text) {
  with_font(fonts().strong, [&] { ImGui::TextUnformatted(text); });
}

// A label in front of the inputs of its row, on their text line.
void row_label(const char* text) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text);
  ImGui::SameLine();
}

// One row per item: "Entfernen" and the item in monospace. Returns the
// clicked row; the caller removes it after the whole list is drawn. A row's
// button is known by its item, not its place: when a row goes, the button
// that moves up under the pointer is another one, and the release of a
// press on the removed row does not count for it.
std::optional<std::size_t> removable_rows(const char* id, const std::vector<std::string>& items) {
  std::optional<std::size_t> clicked;
  ImGui::PushID(id);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto repeats = std::count(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), items[i]);
    ImGui::PushID(items[i].c_str());
    ImGui::PushID(static_cast<int>(repeats));
    if (ImGui::SmallButton(kRemoveRowLabel)) clicked = i;
    ImGui::SameLine();
    text_mono(items[i]);
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::PopID();
  return clicked;
}

void text_input(const char* id, float width, const char* hint, std::string& text) {
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint(id, hint, &text);
}

// The three "Hinzufügen" buttons share a label; `id` tells them apart.
bool add_button(const char* id) {
  ImGui::PushID(id);
  const bool clicked = ImGui::Button(kAddLabel);
  ImGui::PopID();
  return clicked;
}

// Typed values are not clamped by the field itself: NumberField::clamp
// brings them into range from either side.
void number_field(const char* id, const NumberField& field, std::uint64_t& value, float width) {
  row_label(field.label);
  ImGui::SetNextItemWidth(width);
  std::int64_t shown = NumberField::shown(value);
  if (ImGui::DragScalar(id, ImGuiDataType_S64, &shown, field.speed, &field.min, &field.max, field.format))
    value = field.clamp(shown);
}

// Room for a key of 64 hexadecimal digits in the monospace font.
float key_field_width() {
  float width = 0.0f;
  with_font(fonts().mono, [&] { width = text_width(std::string(64, '0')) + 2 * ImGui::GetStyle().FramePadding.x; });
  return width;
}

// What was clicked in this frame; carried out after the whole view is drawn,
// so no input refers to a list entry that went away.
struct Clicks {
  std::optional<std::size_t> remove_library_dir, remove_server, remove_key, remove_manual;
  bool add_library_dir = false, add_manual = false, add_server = false, add_key = false;
  bool save = false, discard = false;
};

void draw_library_section(const SettingsView& view, SettingsForm& form, Clicks& clicks) {
  Config& draft = form.draft;
  heading(kLibraryHeading);
  ImGui::TextUnformatted(kLibraryDirsText);
  clicks.remove_library_dir = removable_rows("library-dirs", view.library_dirs);
  if (view.library_dirs_problem) text_wrapped_coloured(kNoticeErrorColour, *view.library_dirs_problem);
  text_input("##new-library-dir", 360, kLibraryDirHint, form.new_library_dir);
  ImGui::SameLine();
  clicks.add_library_dir = add_button("library-dir");
  if (view.new_library_dir_problem) {
    ImGui::SameLine();
    text_wrapped_coloured(kNoticeErrorColour, *view.new_library_dir_problem);
  }
  number_field("##scan-depth", kScanDepthField, draft.scan_depth, 80);

  row_label(kInstallDirLabel);
  std::string install_dir = platform::utf8_text(draft.install_dir);
  ImGui::SetNextItemWidth(360);
  if (ImGui::InputText("##install-dir", &install_dir)) draft.install_dir = platform::path_from_utf8(install_dir);
  if (view.install_dir_problem) {
    ImGui::SameLine();
    text_wrapped_coloured(kNoticeErrorColour, *view.install_dir_problem);
  }

  vertical_space(8);
  text_strong(kManualHeading);
  text_input("##manual-name", 160, kManualNameHint, form.manual_name);
  ImGui::SameLine();
  text_input("##manual-path", 300, kManualPathHint, form.manual_path);
  ImGui::SameLine();
  ImGui::Checkbox(kManualIsGameLabel, &form.manual_is_game);
  ImGui::SameLine();
  clicks.add_manual = add_button("manual");
  if (!view.pending_manual.empty()) {
    text_weak(kPendingManualText);
    std::vector<std::string> labels;
    for (const PendingManualRow& row : view.pending_manual) labels.push_back(row.label);
    if (auto clicked = removable_rows("manual-entries", labels))
      clicks.remove_manual = view.pending_manual[*clicked].index;
  }
  ImGui::Separator();
}

void draw_updates_section(const SettingsView& view, SettingsForm& form, Clicks& clicks) {
  Config& draft = form.draft;
  heading(kUpdatesHeading);
  ImGui::Checkbox(kCheckOnStartLabel, &draft.check_updates_on_start);
  // Beside the check it belongs to, which keeps the tab one row shorter.
  ImGui::SameLine(0.0f, 24.0f);
  number_field("##stale-release", kStaleReleaseField, draft.stale_release_days, 80);
  ImGui::SameLine();
  ImGui::TextUnformatted(kStaleReleaseUnitText);
  ImGui::SameLine();
  text_weak(kStaleReleaseNeverText);
  ImGui::Checkbox(kAutoInstallLabel, &draft.auto_install_updates);
  ImGui::Checkbox(kKeepPreviousLabel, &draft.keep_previous_version);
  number_field("##speed-limit", kSpeedLimitField, draft.speed_limit_kib, 160);
  ImGui::SameLine();
  text_weak(kUnlimitedText);
  number_field("##parallel", kParallelField, draft.max_parallel_downloads, 80);
  ImGui::SameLine(0.0f, 24.0f);
  number_field("##connections", kConnectionsField, draft.connections_per_download, 80);

  vertical_space(6);
  text_strong(kServersHeading);
  text_weak(kServersText);
  clicks.remove_server = removable_rows("servers", view.servers);
  text_input("##new-server", 360, kServerHint, form.new_server);
  ImGui::SameLine();
  clicks.add_server = add_button("server");
  ImGui::Separator();
}

void draw_security_section(const SettingsView& view, SettingsForm& form, Clicks& clicks) {
  heading(kSecurityHeading);
  ImGui::TextWrapped("%s", kKeysText);
  clicks.remove_key = removable_rows("keys", view.trusted_keys);
  with_font(fonts().mono, [&] { text_input("##new-key", key_field_width(), kKeyHint, form.new_key); });
  ImGui::SameLine();
  ImGui::BeginDisabled(!view.add_key_enabled);
  clicks.add_key = add_button("key");
  ImGui::EndDisabled();
  ImGui::Separator();
}

void draw_linux_section(const SettingsView& view, SettingsForm& form) {
  Config& draft = form.draft;
  heading(kLinuxHeading);
  row_label(kRunnerLabel);
  ImGui::SetNextItemWidth(260);
  if (ImGui::BeginCombo("##runner", view.runner.c_str())) {
    for (const RunnerChoice& choice : kRunnerChoices)
      if (ImGui::Selectable(choice.label, draft.linux_runner == choice.runner)) draft.linux_runner = choice.runner;
    ImGui::EndCombo();
  }
  row_label(kProtonPathLabel);
  text_input("##proton-path", 300, kProtonPathHint, draft.proton_path);
  text_weak(view.runners_found);
}

}  // namespace

void draw_settings(SettingsModel& settings) {
  const SettingsView view = settings_view(settings);
  SettingsForm& form = settings.form();
  Clicks clicks;
  draw_library_section(view, form, clicks);
  draw_updates_section(view, form, clicks);
  draw_security_section(view, form, clicks);
  draw_linux_section(view, form);

  vertical_space(12);
  text_weak(view.config_folder);

  if (clicks.remove_library_dir) settings.remove_library_dir(*clicks.remove_library_dir);
  if (clicks.remove_manual) settings.remove_manual_entry(*clicks.remove_manual);
  if (clicks.remove_server) settings.remove_server(*clicks.remove_server);
  if (clicks.remove_key) settings.remove_trusted_key(*clicks.remove_key);
  if (clicks.add_library_dir) settings.add_library_dir();
  if (clicks.add_manual) settings.add_manual_entry();
  if (clicks.add_server) settings.add_server();
  if (clicks.add_key) settings.add_trusted_key();
}

float settings_bar_height() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ImGui::GetFrameHeight() + 2 * style.ItemSpacing.y + 1.0f;
}

void draw_settings_bar(SettingsModel& settings) {
  ImGui::Separator();
  const bool save = ImGui::Button(kSaveLabel);
  ImGui::SameLine();
  const bool discard = ImGui::Button(kDiscardLabel);
  if (save) settings.save();
  if (discard) settings.discard();
}

}  // namespace ludorin::ui

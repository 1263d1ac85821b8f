/*
 * Lays the main window out as borderless-looking ImGui windows placed by hand: top bar, notice
 * bar, and the panels in the room between them. draw_frame draws the bars first, because each
 * writes its height to g_layout and the panels are sized from it. The side panel's width also
 * lives there, so a dragged width lasts from frame to frame. Around the drawing, filter_input
 * adjusts the mouse state beforehand and frame_left_work reports afterwards whether one more frame
 * is needed.
 */
#include "app/ui/frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame_view.h"
#include "app/text_fit.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

// Resizing is not ruled out here, since the side panel is resized by dragging; the notice and
// central windows add NoResize themselves.
constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

// The frame's geometry from the last frame: the bars' heights are known only
// after they were drawn once.
struct Layout {
  float top_height = 40.0f;
  float notice_height = 0.0f;
  float side_width = 260.0f;
};
Layout g_layout;

void draw_top_bar(App& app) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->WorkPos);
  // A height of 0 leaves that axis to the auto-resize, while the width stays that of the viewport.
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, 0.0f));
  ImGui::Begin("##topbar", nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize);
  const TopBarView view = top_bar_view(app);
  vertical_space(4);
  heading(view.heading);
  ImGui::SameLine(0, 16);
  // Body text sits centred on the heading's line.
  const float heading_size = fonts().heading ? fonts().heading->FontSize : ImGui::GetFontSize();
  // With a 22 point heading and 15 point body text, the text moves down by (22 - 15) * 0.5 = 3.5.
  const float text_y = ImGui::GetCursorPosY() + (heading_size - ImGui::GetFontSize()) * 0.5f;
  std::optional<Tab> clicked;
  for (const TabButton& tab : view.tabs) {
    ImGui::SetCursorPosY(text_y);
    const ImVec2 size = ImGui::CalcTextSize(tab.label.c_str());
    // Known by the tab, not its label: the settings' label changes with its
    // unsaved-edits mark.
    ImGui::PushID(static_cast<int>(tab.tab));
    // ImGui hides the text from "###" on and builds the id from that part alone, so without the
    // pushed tab number all tabs would share one id.
    if (ImGui::Selectable((tab.label + "###tab").c_str(), tab.selected, 0, size)) clicked = tab.tab;
    ImGui::PopID();
    ImGui::SameLine();
  }
  if (view.speed) {
    const float width = ImGui::CalcTextSize(view.speed->c_str()).x;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - width);
    ImGui::SetCursorPosY(text_y);
    ImGui::TextUnformatted(view.speed->c_str());
  } else {
    // Ends the line that the last SameLine kept open; in the other branch the speed text does
    // that.
    ImGui::NewLine();
  }
  vertical_space(2);
  g_layout.top_height = ImGui::GetWindowHeight();
  ImGui::End();
  // Runs once the bar's window is closed but before the panels are drawn, so they already follow a
  // changed tab in this frame.
  if (clicked) app.select_tab(*clicked);
}

constexpr std::size_t kNoticeLines = 3;

// A long notice wraps; beyond three lines it is cut, and the whole text
// shows on hover.
void draw_notice_bar(App& app) {
  const auto view = notice_bar_view(app);
  if (!view) {
    // Gives the panels the room back once the notice is gone.
    g_layout.notice_height = 0.0f;
    return;
  }
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float text_room = vp->WorkSize.x - 2 * style.WindowPadding.x;
  // Wraps with room for one line more than is shown: getting a fourth line means that the text
  // does not fit in three.
  const bool cut = wrap_lines(view->text, text_room, kNoticeLines + 1, text_width).size() > kNoticeLines;
  const std::vector<std::string> lines = wrap_lines(view->text, text_room, kNoticeLines, text_width);
  const float text_height = static_cast<float>(lines.size()) * ImGui::GetTextLineHeightWithSpacing();
  // Needed before Begin, because the window hangs from the bottom edge and its top is worked out
  // from its height.
  const float height = text_height + 2 * style.WindowPadding.y;
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, vp->WorkPos.y + vp->WorkSize.y - height));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkSize.x, height));
  ImGui::Begin("##notice", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
  // The group turns the lines into one item, so the hover test below covers all of them and not
  // just the last.
  ImGui::BeginGroup();
  for (const std::string& line : lines) text_coloured(view->colour, line);
  ImGui::EndGroup();
  if (cut && ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
    ImGui::TextUnformatted(view->text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  ImGui::End();
  g_layout.notice_height = height;
}

void draw_side_panel(App& app, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x, top));
  ImGui::SetNextWindowSize(ImVec2(g_layout.side_width, height));
  // Equal minimum and maximum heights leave only the width to drag, from 120 to 70% of the window,
  // which is 770 at a width of 1100.
  ImGui::SetNextWindowSizeConstraints(ImVec2(120.0f, height), ImVec2(vp->WorkSize.x * 0.7f, height));
  ImGui::Begin("##side", nullptr, kPanelFlags);
  draw_library_list(app.library());
  // Read back after ImGui has applied dragging and limits; draw_frame places the central panel's
  // left edge by it.
  g_layout.side_width = ImGui::GetWindowWidth();
  ImGui::End();
}

void draw_central_panel(App& app, float left, float top, float height) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(left, top));
  ImGui::SetNextWindowSize(ImVec2(vp->WorkPos.x + vp->WorkSize.x - left, height));
  ImGui::Begin("##central", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize);
  switch (app.tab()) {
    case Tab::Library: draw_details(app.library()); break;
    case Tab::Server: draw_server_view(app.server()); break;
    case Tab::Downloads: draw_downloads_view(app.downloads()); break;
    case Tab::Settings:
      // "Speichern" and "Verwerfen" stay below the scroll area, always in view.
      ImGui::BeginChild("##settings-scroll", ImVec2(0, -settings_bar_height()), false,
                        ImGuiWindowFlags_AlwaysVerticalScrollbar);
      draw_settings(app.settings());
      ImGui::EndChild();
      draw_settings_bar(app.settings());
      break;
  }
  ImGui::End();
}

}  // namespace

void filter_input(App& app) {
  ImGuiIO& io = ImGui::GetIO();
  // NewFrame works out clicks from this state, so a press held back later would already have
  // reached the widgets. Only the left button is filtered.
  io.MouseDown[0] = app.filter_mouse_button(io.MouseDown[0]);
}

// True when the number of open popups differs from the last call, whether one opened or closed, or
// when a window has just appeared. The count is kept between calls, so call it once per frame,
// after drawing: a second call would no longer see the change.
bool frame_left_work() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  static int popups_before = 0;
  const bool popups_changed = g.OpenPopupStack.Size != popups_before;
  popups_before = g.OpenPopupStack.Size;
  if (popups_changed) return true;
  // A window is laid out unseen in the frame it appears in.
  return std::any_of(g.Windows.begin(), g.Windows.end(),
                     [](const ImGuiWindow* window) { return window->Active && window->Appearing; });
}

void draw_frame(App& app) {
  draw_top_bar(app);
  draw_notice_bar(app);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = vp->WorkPos.y + g_layout.top_height;
  // In a very low window the bars may need more than there is: 50 - 40 - 30 would give -20, which
  // becomes 0.
  const float height = std::max(0.0f, vp->WorkSize.y - g_layout.top_height - g_layout.notice_height);
  float left = vp->WorkPos.x;
  if (app.tab() == Tab::Library) {
    draw_side_panel(app, top, height);
    left += g_layout.side_width;
  }
  draw_central_panel(app, left, top, height);
}

}  // namespace ludorin::ui

// The server tab: one block per server with the entries of its catalog.
// Only drawing; the content comes from app/server_view.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "app/server_model.h"
#include "app/server_view.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

constexpr float kRowPadding = 8.0f;

// A click remembered until the list is drawn, with its own copies of the strings.
struct InstallAction {
  std::string server;
  std::string id;
};

void server_line(const std::string& server) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  text_mono(server);
  ImGui::PopStyleColor();
}

void entry_name(const std::string& name) {
  // Without registered fonts this is null and the current font stays; the pop has the same
  // condition to keep the font stack balanced.
  if (fonts().medium) ImGui::PushFont(fonts().medium);
  ImGui::TextUnformatted(name.c_str());
  if (fonts().medium) ImGui::PopFont();
}

// One framed row: the information on the left, the action at the right
// edge, level with the name. Returns whether the action was clicked.
bool catalog_row(const CatalogRow& row, float action_width) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The wrap position counts from the window's left edge, not the screen's, hence GetCursorPosX.
  // Of the three paddings, two separate text and action and one lies right of the action: in a row
  // 600 wide with an action of 100, text wraps at 476 and the action starts at 492.
  const float info_right = ImGui::GetCursorPosX() + width - action_width - 3 * kRowPadding;

  ImGui::SetCursorScreenPos(ImVec2(top_left.x + kRowPadding, top_left.y + kRowPadding));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(info_right);
  entry_name(row.name);
  badges(row.badges);
  if (!row.description.empty()) ImGui::TextWrapped("%s", row.description.c_str());
  if (row.refusal) text_wrapped_coloured(kNoticeErrorColour, *row.refusal);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // Taken before the action is drawn, which then becomes the last item.
  const float bottom = ImGui::GetItemRectMax().y + kRowPadding;

  ImGui::SetCursorScreenPos(ImVec2(top_left.x + width - action_width - kRowPadding, top_left.y + kRowPadding));
  bool clicked = false;
  if (row.action == CatalogAction::Installed) {
    ImGui::AlignTextToFramePadding();  // level with the buttons of other rows
    ImGui::TextUnformatted(row.action_label.c_str());
  } else {
    ImGui::BeginDisabled(!row.enabled);
    clicked = ImGui::Button(row.action_label.c_str(), ImVec2(action_width, 0));
    ImGui::EndDisabled();
  }
  // The taller side decides, as a short text may end above the button's lower edge.
  const float row_bottom = std::max(bottom, ImGui::GetItemRectMax().y + kRowPadding);

  // Drawn last because the row's height is known only now; being just an outline, it covers
  // nothing.
  ImGui::GetWindowDrawList()->AddRect(top_left, ImVec2(top_left.x + width, row_bottom),
                                      ImGui::GetColorU32(ImGuiCol_Border), 4.0f);
  // The cursor was moved by hand, so this goes back to the row's left edge and submits an item
  // there, which also makes the 4 point gap to the next row.
  ImGui::SetCursorScreenPos(ImVec2(top_left.x, row_bottom));
  ImGui::Dummy(ImVec2(width, 4.0f));
  return clicked;
}

}  // namespace

void draw_server_view(ServerModel& server) {
  // Clicks are only noted while this view is drawn and acted on at the end, since the actions may
  // change the data behind it.
  const ServerView view = server_view(server);

  heading(kServerHeading);
  ImGui::SameLine(0, 16);
  const bool refresh = ImGui::Button(kRefreshCatalogsLabel);
  if (view.spinner) {
    ImGui::SameLine();
    spinner();
    server.services().repaint_within(std::chrono::milliseconds(100));  // keeps it turning
  }

  if (view.no_server_text) {
    ImGui::TextWrapped("%s", view.no_server_text->c_str());
  } else {
    if (view.key_warning) {
      ImGui::PushStyleColor(ImGuiCol_Text, colour(kWarningColour));
      ImGui::TextWrapped("%s", view.key_warning->c_str());
      ImGui::PopStyleColor();
    }
    // Every action button as wide as the widest label, so they line up.
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // A widest label of 80 with a horizontal padding of 4 gives 88.
    float action_width = 0.0f;
    for (CatalogAction a : {CatalogAction::Install, CatalogAction::Update, CatalogAction::Installed})
      action_width = std::max(action_width, text_width(catalog_action_label(a)) + 2 * padding.x);

    std::optional<InstallAction> clicked;
    ImGui::BeginChild("##catalogs");
    for (std::size_t b = 0; b < view.blocks.size(); ++b) {
      const ServerBlock& block = view.blocks[b];
      // Button labels repeat from row to row, so the block and row numbers together keep the ids
      // apart.
      ImGui::PushID(static_cast<int>(b));
      vertical_space(8);
      server_line(block.server);
      if (block.error) text_wrapped_coloured(kNoticeErrorColour, *block.error);
      if (block.empty_text) ImGui::TextUnformatted(block.empty_text->c_str());
      for (std::size_t r = 0; r < block.rows.size(); ++r) {
        const CatalogRow& row = block.rows[r];
        ImGui::PushID(static_cast<int>(r));
        // catalog_row stands first in the condition because it also draws: the other way round,
        // the rows after a clicked one would be missing from this frame.
        if (catalog_row(row, action_width) && !clicked) clicked = InstallAction{block.server, row.id};
        ImGui::PopID();
      }
      ImGui::PopID();
    }
    ImGui::EndChild();
    if (clicked) server.install_from_server(clicked->server, clicked->id);
  }
  if (refresh) server.refresh_catalogs();
}

}  // namespace ludorin::ui

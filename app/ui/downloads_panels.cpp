// The downloads tab: figures, speed graph, speed limit, one block per job
// and the history. Only drawing; the content comes from app/downloads_view,
// and clicks are carried out after the whole view is drawn.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/downloads_model.h"
#include "app/downloads_view.h"
#include "app/settings_view.h"
#include "app/text_fit.h"
#include "app/ui/group_frame.h"
#include "app/ui/views.h"
#include "app/ui/widgets.h"

namespace ludorin::ui {

namespace {

constexpr float kTileMinWidth = 130.0f;
constexpr float kGraphHeight = 60.0f;
constexpr float kGraphRounding = 4.0f;
constexpr float kGraphLineWidth = 1.5f;
constexpr ImU32 kGraphLine = IM_COL32(90, 170, 255, 255);
constexpr float kLimitDragSpeed = 64.0f;  // KiB/s per point of mouse movement
constexpr float kJobsShare = 0.6f;
constexpr float kProgressMinWidth = 96.0f;

// A click noted while the jobs are drawn; the shared pointer keeps the job alive until carry_out()
// runs.
struct PendingJobAction {
  JobAction action;
  std::shared_ptr<DownloadJob> job;
};

// A null font keeps the current one. Push and pop test the same pointer, so ImGui's font stack
// stays balanced.
void with_font(ImFont* font, auto draw) {
  if (font) ImGui::PushFont(font);
  draw();
  if (font) ImGui::PopFont();
}

// The width ImGui gives a button without a set size, known before drawing so that buttons can be
// placed from the right.
float button_width(const std::string& label) {
  return ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
}

void draw_figures(const DownloadsView& view) {
  // One width for all four, the widest content deciding.
  float content = 0.0f;
  for (const ThroughputFigure& f : view.figures) {
    // Caption and value are measured in the fonts they are drawn with below; another font would
    // give a wrong tile width.
    with_font(fonts().small, [&] { content = std::max(content, text_width(f.caption)); });
    with_font(fonts().large_strong, [&] { content = std::max(content, text_width(f.value)); });
  }
  const float width = std::max(kTileMinWidth, content + 2 * GroupFrame::kMargin);
  bool first = true;
  for (const ThroughputFigure& f : view.figures) {
    if (!first) ImGui::SameLine();
    first = false;
    GroupFrame tile(width);
    with_font(fonts().small, [&] { text_weak(f.caption); });
    with_font(fonts().large_strong, [&] { ImGui::TextUnformatted(f.value.c_str()); });
  }
}

void draw_graph(const DownloadsModel& downloads) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // Reserves the graph's place in the layout: painting through the draw list does not move the
  // cursor, so the next row would otherwise cover the graph.
  ImGui::Dummy(ImVec2(width, kGraphHeight));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(pos, ImVec2(pos.x + width, pos.y + kGraphHeight), ImGui::GetColorU32(ImGuiCol_FrameBg),
                      kGraphRounding);
  const auto points = speed_graph_points(downloads.speed_samples(), GraphArea{pos.x, pos.y, width, kGraphHeight});
  // Too few samples or only zeros give no points; the empty background stays, so the rows below do
  // not jump.
  if (points.size() < 2) return;
  std::vector<ImVec2> line;
  line.reserve(points.size());
  for (const GraphPoint& p : points) line.emplace_back(p.x, p.y);
  draw->AddPolyline(line.data(), static_cast<int>(line.size()), kGraphLine, 0, kGraphLineWidth);
}

void draw_speed_limit(DownloadsModel& downloads, const DownloadsView& view) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(kSpeedLimitLabel);
  ImGui::SameLine();
  // Signed, and clamped by NumberField: a typed "-1" is below the range.
  const NumberField& field = kSpeedLimitField;
  std::int64_t shown = NumberField::shown(view.speed_limit_kib);
  // Room for the largest value of the range together with its suffix.
  ImGui::SetNextItemWidth(ImGui::CalcTextSize("10000000 KiB/s").x + 2 * ImGui::GetStyle().FramePadding.x);
  const bool changed =
      ImGui::DragScalar("##speed-limit", ImGuiDataType_S64, &shown, kLimitDragSpeed, &field.min, &field.max, field.format);
  // ImGui holds dragging to the bounds, but not typed text unless a flag asks for it: a typed
  // 20000000 becomes 10000000 here.
  const std::uint64_t value = field.clamp(shown);
  // Both queries refer to the last item drawn, so they must come before the hint and the buttons.
  const bool held = ImGui::IsItemActive();
  const bool released = ImGui::IsItemDeactivated();
  ImGui::SameLine();
  ImGui::TextUnformatted(kSpeedLimitHint);
  std::optional<std::uint64_t> pressed;
  for (const SpeedLimitButton& b : speed_limit_buttons()) {
    ImGui::SameLine();
    if (ImGui::Button(b.label.c_str())) pressed = b.kib;
  }
  // The order matters: a last change is set before the release is reported, and a pressed button
  // comes last, so its value wins over the field's.
  if (changed) downloads.set_speed_limit(value, held);
  if (released) downloads.release_speed_limit();
  if (pressed) downloads.set_speed_limit(*pressed, false);
}

// The height of one job block, known before it is drawn: the jobs area is
// sized to its content, up to its share of the panel.
float job_block_height() {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Mirrors draw_job_block(): the name row and the progress bar are one frame high each, the
  // details one text line, with two gaps between and a margin above and below. A row added there
  // needs its height here, or the jobs area comes out too short.
  return 2 * GroupFrame::kMargin + 2 * ImGui::GetFrameHeight() + ImGui::GetTextLineHeight() +
         2 * style.ItemSpacing.y;
}

void draw_job_block(const JobBlock& block, std::optional<PendingJobAction>& clicked) {
  GroupFrame frame(ImGui::GetContentRegionAvail().x);
  const float inner = frame.inner_width();
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 row = ImGui::GetCursorScreenPos();

  float buttons = 0.0f;
  // One spacing per button also leaves a gap between the state label and the leftmost button:
  // widths 80 and 60 with a spacing of 8 take 156.
  for (const JobButton& b : block.buttons) buttons += button_width(b.label) + style.ItemSpacing.x;

  ImGui::AlignTextToFramePadding();
  with_font(fonts().strong, [&] { ImGui::TextUnformatted(block.name.c_str()); });
  ImGui::SameLine();
  // A long error message is cut before the buttons and shown whole on hover.
  const float label_room = row.x + inner - buttons - ImGui::GetCursorScreenPos().x;
  // A long name can leave less than no room; that counts as 0, and a label with any width shrinks
  // to "…".
  const std::string label = fit_with_ellipsis(block.state_label, std::max(0.0f, label_room), text_width);
  ImGui::TextUnformatted(label.c_str());
  // The texts differ only when the label was cut, so a label shown whole gets no tooltip.
  if (label != block.state_label && ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(block.state_label.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  // Buttons are placed from right to left, so the first in the list ends up rightmost: with 400
  // inside, widths 80 and 60 and a spacing of 8, they start at 320 and 252.
  float x = row.x + inner;
  for (const JobButton& b : block.buttons) {
    x -= button_width(b.label);
    // Keeps the button on the name's line for ImGui's layout, so the progress bar follows below
    // the row; the next call then sets the exact place.
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(x, row.y));
    if (ImGui::Button(b.label.c_str())) clicked = PendingJobAction{b.action, block.job};
    x -= style.ItemSpacing.x;
  }

  ImGui::ProgressBar(block.fraction, ImVec2(std::max(kProgressMinWidth, inner), 0.0f),
                     block.progress_label.c_str());
  ImGui::TextUnformatted(block.details.c_str());
}

void draw_jobs(const DownloadsView& view, std::optional<PendingJobAction>& clicked) {
  if (view.jobs.empty()) {
    ImGui::TextUnformatted(kNoJobsText);
    return;
  }
  const auto n = static_cast<float>(view.jobs.size());
  // Gaps lie only between blocks: three blocks take three heights and two spacings.
  const float content = n * job_block_height() + (n - 1) * ImGui::GetStyle().ItemSpacing.y;
  const float height = std::min(content, kJobsShare * ImGui::GetContentRegionAvail().y);
  // ImGui reads a child height of 0 as all the space left and a negative one as a distance from
  // the bottom edge, hence at least 1. Blocks beyond the height are reached by scrolling.
  ImGui::BeginChild("##jobs", ImVec2(0.0f, std::max(height, 1.0f)));
  for (const JobBlock& block : view.jobs) {
    // Blocks share button labels, and ImGui tells widgets apart by ID. The job's address keeps
    // them distinct and tied to their job when blocks above disappear.
    ImGui::PushID(block.job.get());
    draw_job_block(block, clicked);
    ImGui::PopID();
  }
  // ImGui wants this call whatever BeginChild() returned, unlike EndTable() below.
  ImGui::EndChild();
}

// The member pointer picks the column to measure; without rows the result is 0 and the column is
// as wide as its padding.
float widest(const std::vector<HistoryRow>& rows, std::string HistoryRow::*cell) {
  float w = 0.0f;
  for (const HistoryRow& row : rows) w = std::max(w, text_width(row.*cell));
  return w;
}

void draw_history(const DownloadsView& view) {
  with_font(fonts().strong, [] { ImGui::TextUnformatted(kHistoryHeading); });
  // Takes the height left over, but at least three rows when the jobs leave little.
  const float height = std::max(ImGui::GetContentRegionAvail().y, 3 * ImGui::GetFrameHeightWithSpacing());
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY;
  if (!ImGui::BeginTable("##history", 4, kFlags, ImVec2(0.0f, height))) return;
  // Widths from this frame's cells: fitting them would take a second frame.
  const float pad = 2 * ImGui::GetStyle().CellPadding.x;
  ImGui::TableSetupColumn("##name", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("##size", ImGuiTableColumnFlags_WidthFixed, widest(view.history, &HistoryRow::size) + pad);
  ImGui::TableSetupColumn("##speed", ImGuiTableColumnFlags_WidthFixed,
                          widest(view.history, &HistoryRow::speed) + pad);
  ImGui::TableSetupColumn("##status", ImGuiTableColumnFlags_WidthFixed,
                          widest(view.history, &HistoryRow::status) + pad);
  for (const HistoryRow& row : view.history) {
    ImGui::TableNextRow();
    // The cells must come in the order of the columns set up above, whose widths were measured for
    // them.
    for (const std::string* cell : {&row.name, &row.size, &row.speed, &row.status}) {
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(cell->c_str());
    }
  }
  ImGui::EndTable();
}

void carry_out(DownloadsModel& downloads, const PendingJobAction& a) {
  switch (a.action) {
    case JobAction::Pause: downloads.pause_job(a.job); break;
    case JobAction::Resume: downloads.resume_job(a.job); break;
    case JobAction::Cancel: downloads.request_cancel(a.job); break;
    case JobAction::Retry: downloads.retry_job(a.job); break;
  }
}

// The question before "Abbrechen" deletes fetched data.
void cancel_question(DownloadsModel& downloads, const DownloadsView& view) {
  const auto answer = question_modal("##cancel-question", view.cancel_question, kCancelConfirmLabel,
                                     kKeepLoadingLabel, [&] { downloads.services().repaint_within(std::chrono::milliseconds(0)); });
  // An empty result means no answer in this frame, and the model is left alone; yes and no are
  // both passed on.
  if (answer) downloads.answer_cancel(*answer);
}

}  // namespace

void draw_downloads_view(DownloadsModel& downloads) {
  // One snapshot serves the figures, jobs and history of this frame; what the calls below change
  // in the model shows in the next one. Only the graph reads its samples from the model directly.
  const DownloadsView view = downloads_view(downloads);
  cancel_question(downloads, view);
  draw_figures(view);
  draw_graph(downloads);
  draw_speed_limit(downloads, view);
  ImGui::Separator();
  std::optional<PendingJobAction> clicked;
  draw_jobs(view, clicked);
  // The button is drawn only when the view offers it, as && skips the call otherwise.
  const bool remove_finished = view.remove_finished && ImGui::Button(kRemoveFinishedLabel);
  ImGui::Separator();
  draw_history(view);

  if (clicked) carry_out(downloads, *clicked);
  if (remove_finished) downloads.remove_finished_jobs();
}

}  // namespace ludorin::ui

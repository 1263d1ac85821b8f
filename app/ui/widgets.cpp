#include "app/ui/widgets.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace ludorin::ui {

namespace {

Fonts g_fonts;

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Latin-1 for the German letters, plus the dash, bullet and ellipsis the
// texts use.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2022, 0x2022, 0x2026, 0x2026, 0};

ImFont* add_font(const char* file, float size) {
  ImGuiIO& io = ImGui::GetIO();
  const std::string path = std::string(kFontDir) + file;
  if (!std::filesystem::exists(path)) {
    ImFontConfig config;
    config.SizePixels = size;
    return io.Fonts->AddFontDefault(&config);
  }
  return io.Fonts->AddFontFromFileTTF(path.c_str(), size, nullptr, kGlyphRanges);
}

std::string str(std::string_view s) { return std::string(s); }

}  // namespace

const Fonts& load_fonts() {
  g_fonts.body = add_font("DejaVuSans.ttf", 15.0f);  // first font: ImGui's default
  g_fonts.heading = add_font("DejaVuSans-Bold.ttf", 22.0f);
  g_fonts.strong = add_font("DejaVuSans-Bold.ttf", 15.0f);
  g_fonts.mono = add_font("DejaVuSansMono.ttf", 14.0f);
  g_fonts.small = add_font("DejaVuSans.ttf", 12.0f);
  g_fonts.medium = add_font("DejaVuSans-Bold.ttf", 16.0f);
  g_fonts.large = add_font("DejaVuSans.ttf", 18.0f);
  return g_fonts;
}

const Fonts& fonts() { return g_fonts; }

ImVec4 colour(Rgb c, float alpha) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha); }

void text_coloured(Rgb c, std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour(c));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void text_weak(std::string_view text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void text_mono(std::string_view text) {
  if (g_fonts.mono) ImGui::PushFont(g_fonts.mono);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (g_fonts.mono) ImGui::PopFont();
}

void heading(std::string_view text) {
  if (g_fonts.heading) ImGui::PushFont(g_fonts.heading);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (g_fonts.heading) ImGui::PopFont();
}

void badges(const std::vector<Badge>& row) {
  const ImVec2 padding(6.0f, 2.0f);
  const float right_edge = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  if (g_fonts.small) ImGui::PushFont(g_fonts.small);
  bool first = true;
  for (const Badge& b : row) {
    const std::string text = str(b.text);
    const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
    const ImVec2 size(text_size.x + 2 * padding.x, text_size.y + 2 * padding.y);
    if (!first) {
      ImGui::SameLine();
      if (ImGui::GetCursorScreenPos().x + size.x > right_edge) ImGui::NewLine();
    }
    first = false;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), ImGui::GetColorU32(colour(b.fill)), 4.0f);
    draw->AddText(ImVec2(pos.x + padding.x, pos.y + padding.y), IM_COL32_WHITE, text.c_str());
    ImGui::Dummy(size);
  }
  if (g_fonts.small) ImGui::PopFont();
}

void spinner() {
  const float radius = ImGui::GetTextLineHeight() * 0.4f;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 centre(pos.x + radius + 2, pos.y + ImGui::GetTextLineHeight() * 0.5f);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  draw->PathClear();
  for (int i = 0; i <= 20; ++i) {
    const float a = start + static_cast<float>(i) / 20.0f * 4.5f;
    draw->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
  }
  draw->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  ImGui::Dummy(ImVec2(2 * radius + 4, ImGui::GetTextLineHeight()));
}

}  // namespace ludorin::ui

// Draws the downloads tab with jobs in every state, a running graph and a
// long history into an ImGui context without a window or GL.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <optional>

#include "app/app.h"
#include "core/config.h"
#include "app/ui/frame.h"
#include "app/ui/headless_context.h"
#include "support/byte_sizes.h"
#include "support/fake_clock.h"
#include "support/headless_frame.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;

using test::MiB;

std::shared_ptr<DownloadJob> job(std::string name, std::uint64_t fetch, std::uint64_t full, JobStatus status,
                                 std::uint64_t done, std::uint64_t number) {
  InstallRequest r;
  r.release.id = "spiel-" + std::to_string(number);
  r.release.name = std::move(name);
  r.release.version = "1.0";
  r.platform = "linux";
  r.release.platforms["linux"].files = {{"alt.pak", full - fetch, std::string(64, 'b')},
                                        {"neu.pak", fetch, std::string(64, 'a')}};
  r.fetch_list = {{"neu.pak", fetch, std::string(64, 'a')}};
  auto j = std::make_shared<DownloadJob>(r, number);
  j->set_status(std::move(status));
  j->done_bytes = done;
  return j;
}

class DownloadsDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<App>(AppContext{home_.data_dir(), [] {}, &clock_,
                                            [](const Config&, std::stop_token) { return std::vector<LibraryEntry>{}; }});
    ASSERT_TRUE(test::wait_until([&] {
      app_->begin_frame();
      return !app_->library().scan_running();
    }));
    app_->select_tab(Tab::Downloads);
  }

  void fill() {
    auto downloading = job("Sternenfeld", 5 * MiB, 2048 * MiB, {DownloadState::Downloading}, 2 * MiB, 1);
    downloading->add_speed_window(3 * MiB, 1.0);
    const std::shared_ptr<DownloadJob> jobs[] = {
        downloading,
        job("Mondbasis", 300 * MiB, 300 * MiB, {DownloadState::Waiting}, 0, 2),
        job("Kometen", 80 * MiB, 80 * MiB, {DownloadState::Paused}, 30 * MiB, 3),
        job("Werkzeugkiste", 0, 12 * MiB, {DownloadState::Installing}, 0, 4),
        job("Nebel", 40 * MiB, 40 * MiB, {DownloadState::Done}, 40 * MiB, 5),
        job("Asteroiden", 40 * MiB, 40 * MiB,
            {DownloadState::Failed, "Objekt konnte nicht geladen werden: HTTP 404 von "
                                    "https://spiele.example/asteroiden/objects/" + std::string(64, 'c')},
            10 * MiB, 6),
        job("Planetenring", 40 * MiB, 40 * MiB, {DownloadState::Cancelled}, 3 * MiB, 7),
    };
    for (const auto& j : jobs) app_->services().downloads->add_job(j);
    {
      auto state = app_->services().state->lock();
      state->total_downloaded = 7 * 1024 * MiB;
      for (int i = 1; i <= 60; ++i)
        append_history(*state, {"Spiel " + std::to_string(i) + " 1.0", static_cast<std::uint64_t>(i) * MiB, 2.5,
                                clock_.unix_seconds() - 3600 + static_cast<std::uint64_t>(i), i % 7 != 0});
    }
    for (int i = 0; i < 40; ++i) {
      app_->services().downloads->bytes_this_run += static_cast<std::uint64_t>(i % 10) * MiB;
      clock_.advance(500ms);
      app_->begin_frame();
    }
  }

  // One frame as the window draws it; how many vertices it made.
  int frame() { return test::draw_headless_frame(*app_); }

  // Moves the mouse in steps of 2 points from `from` along `step` until the
  // item with this label in the central panel is under it.
  std::optional<ImVec2> find(const char* label, ImVec2 from, ImVec2 step) {
    ImGuiWindow* central = ImGui::FindWindowByName("##central");
    if (central == nullptr) return std::nullopt;
    const ImGuiID id = central->GetID(label);
    ImVec2 at = from;
    for (int i = 0; i < 400; ++i) {
      ImGui::GetIO().MousePos = at;
      frame();
      if (ImGui::GetCurrentContext()->HoveredId == id) return at;
      at = ImVec2(at.x + step.x, at.y + step.y);
    }
    return std::nullopt;
  }
  void mouse(bool down) {
    ImGui::GetIO().MouseDown[0] = down;
    frame();
  }
  void move_by(float dx) {
    ImGui::GetIO().MousePos.x += dx;
    frame();
  }
  std::uint64_t saved_limit() const { return load_config(DataDir(home_.data_dir())).speed_limit_kib; }

  ui::HeadlessContext imgui_;
  test::TempHome home_;
  test::FakeClock clock_;
  std::unique_ptr<App> app_;
};

TEST_F(DownloadsDraw, EmptyTab) {
  frame();
  EXPECT_GT(frame(), 0);
}

TEST_F(DownloadsDraw, EveryJobStateAGraphAndALongHistory) {
  fill();
  ASSERT_GE(app_->downloads().speed_samples().size(), 2u);
  frame();
  EXPECT_GT(frame(), 0);
  // Small windows squeeze the jobs area and cut the long error message.
  ImGui::GetIO().DisplaySize = ImVec2(520, 300);
  frame();
  EXPECT_GT(frame(), 0);
}

// The field and a button driven by the mouse: a drag changes the limit at
// once and writes config.toml only when the mouse lets go.
TEST_F(DownloadsDraw, SpeedLimitByMouse) {
  frame();
  frame();
  ImGuiWindow* central = ImGui::FindWindowByName("##central");
  ASSERT_NE(central, nullptr);
  // Down the panel, just right of the label "Speed-Limit:".
  const float x = central->Pos.x + ImGui::GetStyle().WindowPadding.x + ImGui::CalcTextSize("Speed-Limit:").x + 20;
  const auto field = find("##speed-limit", ImVec2(x, central->Pos.y), ImVec2(0, 2));
  ASSERT_TRUE(field);

  mouse(true);
  move_by(10);
  move_by(10);
  const std::uint64_t dragged = app_->services().config.speed_limit_kib;
  EXPECT_GT(dragged, 0u);
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), dragged * 1024);
  EXPECT_FALSE(std::filesystem::exists(home_.data_dir() / "config.toml"));
  mouse(false);
  EXPECT_EQ(saved_limit(), dragged);

  const auto button = find("10 MB/s", *field, ImVec2(2, 0));
  ASSERT_TRUE(button);
  mouse(true);
  mouse(false);
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 10240u * 1024);
  EXPECT_EQ(saved_limit(), 10240u);
}

}  // namespace
}  // namespace ludorin

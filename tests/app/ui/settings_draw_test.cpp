// Draws the settings tab into an ImGui context without a window or GL, with
// the content a user who has set everything up would see.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.h"
#include "app/ui/shell.h"
#include "support/app_harness.h"
#include "support/fake_clock.h"
#include "support/headless_frame.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

class SettingsDraw : public ::testing::Test {
 protected:
  SettingsDraw() {
    app_ = test::start_app(test::app_context(home_.data_dir(), clock_));
  }

  // One frame as the window draws it; how many vertices it made.
  int frame() { return test::draw_headless_frame(shell_, *app_); }

  ui::Shell shell_;
  test::TempHome home_;
  test::FakeClock clock_;
  std::unique_ptr<App> app_;
};

TEST_F(SettingsDraw, FullSettingsDraw) {
  Config& live = app_->services().config;
  live.library_dirs = {"/home/anna/Projekte", "/mnt/spiele/Größere Sammlung mit einem recht langen Namen"};
  live.servers = {"https://updates.example.invalid/ludorin/", "/srv/ludorin-server", "\\\\NAS\\Freigabe\\Ludorin"};
  live.trusted_keys = {"3b6a27bcceb6a42d62a3a8d02a6f0d73653215771de243a63ac048a18b59da29",
                       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"};
  live.manual_entries = {{"editor", "Editor", "/usr/bin/editor", {}, false}};
  live.linux_runner = LinuxRunner::Umu;
  live.proton_path = "GE-Proton9-20";
  live.speed_limit_kib = 2048;
  live.stale_release_days = 30;
  live.connections_per_download = 16;
  app_->settings().discard();
  app_->select_tab(Tab::Settings);
  app_->settings().form().new_key = "nicht hexadezimal";  // its button drawn disabled
  app_->notify_info("Einstellungen gespeichert");
  frame();  // lays the panels out
  EXPECT_GT(frame(), 0);
  EXPECT_EQ(app_->settings().form().draft, live);  // drawing changes nothing

  app_->services().config = Config{};
  app_->settings().discard();
  EXPECT_GT(frame(), 0);
}

// A stored value outside a field's range is shown as it is: drawing does not
// clamp it into the working copy.
TEST_F(SettingsDraw, OutOfRangeNumbersStayUntilChanged) {
  app_->services().config.max_parallel_downloads = 0;
  app_->services().config.connections_per_download = 100;
  app_->services().config.scan_depth = 0;
  app_->services().config.speed_limit_kib = 20'000'000;
  app_->services().config.stale_release_days = 5000;
  app_->settings().discard();
  app_->select_tab(Tab::Settings);
  frame();
  frame();
  EXPECT_EQ(app_->settings().form().draft.max_parallel_downloads, 0u);
  EXPECT_EQ(app_->settings().form().draft.connections_per_download, 100u);
  EXPECT_EQ(app_->settings().form().draft.scan_depth, 0u);
  EXPECT_EQ(app_->settings().form().draft.speed_limit_kib, 20'000'000u);
  EXPECT_EQ(app_->settings().form().draft.stale_release_days, 5000u);
}

}  // namespace
}  // namespace ludorin

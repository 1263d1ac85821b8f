// Draws the details panel of an installed entry with its version buttons
// and the question before uninstalling, without a window.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <set>

#include "app/app.h"
#include "app/library_view.h"
#include "app/ui/frame.h"
#include "app/ui/headless_context.h"
#include "install/installed_index.h"
#include "server/sha256.h"
#include "support/fake_clock.h"
#include "support/headless_frame.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

class DetailsDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_text(home_.path() / "spiele" / "stern.old" / "version.txt", "1.0");
    LibraryEntry e;
    e.id = "stern";
    e.name = "Sternenfeld";
    e.version = "2.0";
    e.source = EntrySource::Installed;
    e.dir = home_.path() / "spiele" / "stern";
    e.linux = LaunchTarget{"start"};
    AppContext context;
    context.data_dir = home_.data_dir();
    context.clock = &clock_;
    context.scanner = [e](const Config&, std::stop_token) { return std::vector<LibraryEntry>{e}; };
    app_ = std::make_unique<App>(context);
    app_->services().config.install_dir = home_.path() / "spiele";
    ASSERT_TRUE(test::wait_until([&] {
      app_->begin_frame();
      return !app_->library().scan_running();
    }));
    app_->library().select_entry("stern");
  }

  // One frame as the window draws it; how many vertices it made.
  int frame() { return test::draw_headless_frame(*app_); }
  // The colours of the last frame's vertices.
  static std::set<ImU32> colours() {
    std::set<ImU32> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) out.insert(v.col);
    return out;
  }
  static bool question_shown() {
    const ImGuiWindow* w = ImGui::FindWindowByName("##uninstall-question");
    return w != nullptr && w->Active;
  }

  // A worker's status as the next frame takes it.
  void set_update_status(std::string id, UpdateStatus status) {
    app_->services().inbox->post(UpdateChecked{std::move(id), std::move(status)});
    app_->begin_frame();
  }

  ui::HeadlessContext imgui_;
  test::TempHome home_;
  test::FakeClock clock_;
  std::unique_ptr<App> app_;
};

TEST_F(DetailsDraw, BothButtonsAndTheQuestion) {
  const auto v = details_view(app_->library());
  ASSERT_TRUE(v && v->previous_version_shown && v->version_actions_enabled);
  frame();  // the first frame lays the windows out
  const int with_previous = frame();
  EXPECT_FALSE(question_shown());

  // Running: the same buttons, disabled.
  app_->services().running_ids->lock()->insert("stern");
  EXPECT_GT(frame(), 0);
  app_->services().running_ids->lock()->erase("stern");

  // Without "stern.old" only "Deinstallieren" is left.
  std::filesystem::remove_all(home_.path() / "spiele" / "stern.old");
  EXPECT_LT(frame(), with_previous);

  app_->library().ask_uninstall("stern");
  frame();
  EXPECT_TRUE(question_shown());
  EXPECT_GT(frame(), 0);
  EXPECT_FALSE(app_->take_wake_deadline());  // an open question asks for no frames
  EXPECT_TRUE(question_shown());  // stays open frame after frame

  // Answered outside the popup, it closes within the frame it asks for.
  app_->library().answer_uninstall(false);
  (void)app_->take_wake_deadline();
  frame();
  ASSERT_TRUE(app_->take_wake_deadline());
  frame();
  EXPECT_FALSE(question_shown());

  // Asked again after an answer, it opens again.
  app_->library().ask_uninstall("stern");
  frame();
  EXPECT_TRUE(question_shown());
}

TEST_F(DetailsDraw, TheUpdateRowForEachStatus) {
  using Kind = UpdateStatus::Kind;
  const ImU32 light_red = IM_COL32(255, 128, 128, 255);
  Release release;
  release.version = "2.1";
  release.notes = "Mehr Sterne.";
  const auto offer = [](const Release& r) {
    return UpdateStatus{Kind::Available, "srv", "", std::make_shared<const Release>(r)};
  };
  frame();
  const int without = frame();
  EXPECT_FALSE(colours().contains(light_red));

  set_update_status("stern", UpdateStatus{Kind::Checking});
  (void)app_->take_wake_deadline();
  frame();
  EXPECT_TRUE(app_->take_wake_deadline());  // the spinner keeps turning

  set_update_status("stern", UpdateStatus{Kind::UpToDate});
  EXPECT_GT(frame(), without);

  // The version, the install button and the notes below the row.
  set_update_status("stern", offer(release));
  const int available = frame();
  EXPECT_GT(available, without);
  release.notes.clear();
  set_update_status("stern", offer(release));
  EXPECT_LT(frame(), available);

  set_update_status("stern", UpdateStatus{Kind::CheckFailed, "", "Server nicht erreichbar"});
  frame();
  EXPECT_TRUE(colours().contains(light_red));
}

// "Dateien prüfen" of an installation with a missing file: the button, then
// the damaged list in light red with "Reparieren" below it.
TEST_F(DetailsDraw, TheFileCheckRows) {
  const ImU32 light_red = IM_COL32(255, 128, 128, 255);
  PlatformBuild build;
  build.exe = "start";
  build.files = {FileEntry{"start", 3, sha256_hex("abc")}};
  ASSERT_TRUE(write_installed_index(home_.path() / "spiele" / "stern", InstalledIndex{"2.0", "linux", build}));
  frame();
  const int before = frame();
  EXPECT_FALSE(colours().contains(light_red));

  app_->library().check_files("stern");
  ASSERT_TRUE(test::wait_until([&] {
    app_->begin_frame();
    const FileCheck* check = app_->library().file_check("stern");
    return check && !check->under_way();
  }));
  ASSERT_TRUE(details_view(app_->library())->file_check_row->repair_shown);
  EXPECT_GT(frame(), before);
  EXPECT_TRUE(colours().contains(light_red));
}

}  // namespace
}  // namespace ludorin

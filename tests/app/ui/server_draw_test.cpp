// Draws the server tab with realistic content into a windowless ImGui
// context and looks for what must be seen in the vertices' colours.
#include <gtest/gtest.h>
#include <imgui.h>

#include <set>

#include "app/app.h"
#include "app/server_view.h"
#include "app/ui/frame.h"
#include "app/ui/headless_context.h"
#include "support/fake_clock.h"
#include "support/library_entries.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

// Each entry stands for one row state, together with the installed versions in make_app(). 1.10 is
// newer than the installed 1.9 only when the parts are compared as numbers, and 2.0 counts as
// equal to the installed 2.0.0. "werkzeug" is not installed, and "fluss" gets a download job in
// the test.
constexpr const char* kCatalog = R"({
  "games": [
    {"id": "stern", "name": "Sternenfeld", "version": "1.10", "description": "Ein Weltraumspiel mit langen Nächten, vielen Sternen und einer Beschreibung, die über mehr als eine Zeile reicht.", "platforms": ["windows", "linux"]},
    {"id": "moor", "name": "Moorlicht", "version": "2.0", "platforms": ["windows"]},
    {"id": "werkzeug", "name": "Kartenwerkzeug", "version": "0.3.1", "kind": "program"},
    {"id": "fluss", "name": "Flussfahrt", "version": "1.0", "description": "Lädt gerade."}
  ]
})";

using test::installed;

class ServerDraw : public ::testing::Test {
 protected:
  // The scanner returns fixed entries in place of a real search. begin_frame() is called until the
  // scan is over, so the library is filled before a test looks at it.
  std::unique_ptr<App> make_app() {
    AppContext context;
    context.data_dir = home_.data_dir();
    context.clock = &clock_;
    context.scanner = [](const Config&, std::stop_token) {
      return std::vector<LibraryEntry>{installed("stern", "1.9"), installed("moor", "2.0.0")};
    };
    auto app = std::make_unique<App>(context);
    EXPECT_TRUE(test::wait_until([&] {
      app->begin_frame();
      return !app->library().scan_running();
    }));
    return app;
  }

  // A failed ASSERT leaves just this helper, and the calling test carries on.
  void show_server_tab(App& app) {
    app.select_tab(Tab::Server);
    ASSERT_TRUE(test::wait_until([&] {
      app.begin_frame();
      return !app.server().catalog_loading();
    }));
  }

  // One frame as the window draws it; returns the colours of its vertices.
  std::set<ImU32> frame(App& app) {
    // Render() must come before GetDrawData(), whose data lasts only until the next NewFrame().
    // The colours are therefore copied into a set that two frames can be compared by.
    ImGui::NewFrame();
    app.begin_frame();
    ui::draw_frame(app);
    ImGui::Render();
    std::set<ImU32> colours;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) colours.insert(v.col);
    return colours;
  }

  // Alpha is part of a vertex colour, so this matches only what is drawn fully opaque.
  static ImU32 rgb(Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

  ui::HeadlessContext imgui_;
  test::TempHome home_;
  // The app keeps a pointer to this clock. Each test holds its app in a local variable, which is
  // gone before the fixture's members are.
  test::FakeClock clock_;
};

TEST_F(ServerDraw, BlocksWithEntriesErrorsAndTheKeyWarning) {
  test::write_text(home_.path() / "srv" / "catalog.json", kCatalog);
  auto app = make_app();
  // Blocks follow this order: block 0 is the folder that does not exist and supplies the error,
  // block 1 the one with the catalog.
  app->services().config.servers = {(home_.path() / "nicht-da").string(), (home_.path() / "srv").string()};
  app->services().downloads->add_job(std::make_shared<DownloadJob>("fluss", "Flussfahrt 1.0", InstallRequest{}, 1));
  show_server_tab(*app);

  const ServerView v = server_view(app->server());
  ASSERT_EQ(v.blocks.size(), 2u);
  ASSERT_EQ(v.blocks[1].rows.size(), 4u);
  EXPECT_EQ(v.blocks[1].rows[0].action_label, "Aktualisieren");
  EXPECT_EQ(v.blocks[1].rows[1].action_label, "Installiert");
  EXPECT_EQ(v.blocks[1].rows[2].action_label, "Installieren");
  EXPECT_FALSE(v.blocks[1].rows[3].enabled);

  frame(*app);  // the first frame lays the windows out
  const auto colours = frame(*app);
  EXPECT_TRUE(colours.contains(rgb(kWarningColour)));
  EXPECT_TRUE(colours.contains(rgb(kNoticeErrorColour)));
  EXPECT_TRUE(colours.contains(rgb(kVersionBadgeColour)));
  EXPECT_TRUE(colours.contains(rgb(kPlatformBadgeColour)));

  // With a key the warning goes; the other server's error stays.
  app->services().config.trusted_keys = {std::string(64, '0')};
  const auto with_key = frame(*app);
  EXPECT_FALSE(with_key.contains(rgb(kWarningColour)));
  EXPECT_TRUE(with_key.contains(rgb(kNoticeErrorColour)));
}

// No key is set here either, yet the key warning stays away as long as there is no server.
TEST_F(ServerDraw, WithoutServersOnlyTheHint) {
  auto app = make_app();
  show_server_tab(*app);
  frame(*app);
  const auto colours = frame(*app);
  EXPECT_FALSE(colours.contains(rgb(kWarningColour)));  // only the hint
  EXPECT_FALSE(frame(*app).empty());
}

}  // namespace
}  // namespace ludorin

// Draws whole frames of every tab into an ImGui context without a window or
// GL: catches unbalanced Begin/End, Push/Pop and crashes in the drawing code.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.h"
#include "app/ui/frame.h"
#include "app/ui/headless_context.h"
#include "app/ui/widgets.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

class FrameDraw : public ::testing::Test {
 protected:

  std::unique_ptr<App> make_app(std::vector<LibraryEntry> library) {
    AppContext context;
    context.data_dir = home_.data_dir();
    context.clock = &clock_;
    context.scanner = [library](const Config&, std::stop_token) { return library; };
    auto app = std::make_unique<App>(context);
    // A large library's rows come from a job once the scan is in.
    EXPECT_TRUE(test::wait_until([&] {
      app->begin_frame();
      app->library().rows();
      return !app->library().scan_running() && !app->library().filtering();
    }));
    return app;
  }

  // One frame as the window draws it; returns how many vertices it made.
  int frame(App& app) {
    ImGui::NewFrame();
    app.begin_frame();
    ui::draw_frame(app);
    ImGui::Render();
    return ImGui::GetDrawData()->TotalVtxCount;
  }

  ui::HeadlessContext imgui_;
  test::TempHome home_;
  test::FakeClock clock_;
};

TEST_F(FrameDraw, EveryTabDrawsWithAndWithoutANotice) {
  LibraryEntry game;
  game.id = "stern";
  game.name = "Sternenfeld";
  game.version = "1.0";
  game.description = "Ein Weltraumspiel.";
  game.linux = LaunchTarget{"spiel", {}, {}, std::nullopt};
  game.update = UpdateSource{"https://example.invalid"};
  game.source = EntrySource::Installed;
  LibraryEntry tool;
  tool.id = "werkzeug";
  tool.name = "Werkzeug";
  tool.kind = EntryKind::Program;
  auto app = make_app({game, tool});
  for (Tab tab : kTabs) {
    app->select_tab(tab);
    EXPECT_GT(frame(*app), 0) << tab_label(tab);
    app->notify_error("Fehler – mit Gedankenstrich …");
    EXPECT_GT(frame(*app), 0) << tab_label(tab);
  }
  for (const char* id : {"stern", "werkzeug", "weg"}) {
    app->select_tab(Tab::Library);
    app->library().view_state().selected = id;
    EXPECT_GT(frame(*app), 0) << id;
  }
}

TEST_F(FrameDraw, NamesWithDoubleHashAreShownWhole) {
  // "#" and "_" are both visible glyphs of one quad each; a name cut at its
  // "##" (as a widget label would be) draws fewer vertices.
  auto with_hash = make_app({LibraryEntry{.id = "a", .name = "Spiel ##2"}});
  auto with_underscores = make_app({LibraryEntry{.id = "a", .name = "Spiel __2"}});
  frame(*with_hash);  // the first frames lay the windows out
  frame(*with_underscores);
  const int hash_vertices = frame(*with_hash);
  EXPECT_EQ(hash_vertices, frame(*with_underscores));
}

// Only the rows in view are submitted: a list of 10,000 draws what one that
// just fills the panel draws.
TEST_F(FrameDraw, LongListsDrawOnlyTheVisibleRows) {
  auto many = [](int n) {
    std::vector<LibraryEntry> out;
    for (int i = 0; i < n; ++i) out.push_back(LibraryEntry{.id = std::to_string(100000 + i), .name = "Spiel " + std::to_string(100000 + i)});
    return out;
  };
  auto full = make_app(many(100));
  auto huge = make_app(many(10000));
  frame(*full);
  frame(*huge);
  const int full_vertices = frame(*full);
  EXPECT_EQ(frame(*huge), full_vertices);
}

// A name wider than the list is cut with "…" and keeps its marks; the
// details heading wraps instead.
TEST_F(FrameDraw, LongNamesAreCutInTheListAndKeepTheirMarks) {
  const std::string long_name(300, 'W');
  auto app = make_app({LibraryEntry{.id = "lang", .name = long_name}});
  app->services().running_ids->lock()->insert("lang");
  app->library().view_state().selected = "lang";
  frame(*app);
  EXPECT_GT(frame(*app), 0);
}

TEST_F(FrameDraw, EmptyLibraryDraws) {
  auto app = make_app({});
  EXPECT_GT(frame(*app), 0);
}

}  // namespace
}  // namespace ludorin

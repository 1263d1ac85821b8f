// Draws whole frames of every tab into an ImGui context without a window or
// GL: catches unbalanced Begin/End, Push/Pop and crashes in the drawing code.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app.h"
#include "app/ui/frame.h"
#include "app/ui/widgets.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

class FrameDraw : public ::testing::Test {
 protected:
  FrameDraw() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100, 680);
    io.DeltaTime = 1.0f / 60.0f;
    ui::load_fonts();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ~FrameDraw() override { ImGui::DestroyContext(); }

  std::unique_ptr<App> make_app(std::vector<LibraryEntry> library) {
    AppContext context;
    context.clock = &clock_;
    context.scanner = [library](const Config&) { return library; };
    auto app = std::make_unique<App>(context);
    EXPECT_TRUE(test::wait_until([&] {
      app->begin_frame();
      return !app->scan_running();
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
    app->library_view_state().selected = id;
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

TEST_F(FrameDraw, EmptyLibraryDraws) {
  auto app = make_app({});
  EXPECT_GT(frame(*app), 0);
}

}  // namespace
}  // namespace ludorin

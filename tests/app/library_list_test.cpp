// The library list's cached rows, the keyboard actions and the cutting of
// long names.
#include "app/library_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "app/app.h"
#include "app/text_fit.h"
#include "support/fake_clock.h"
#include "support/program_that_exits.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::wait_until;

// Without a launch target: shown, never startable.
LibraryEntry game(std::string id, std::string name) {
  LibraryEntry e;
  e.id = std::move(id);
  e.name = std::move(name);
  // Built from e.id because the parameter has been moved from by now. The tests do not create this
  // folder.
  e.dir = "/spiele/" + e.id;
  return e;
}

// Gives each test an App whose scan returns a fixed list, so no game folders are read. A test
// calls open first, then acts on the library and reads the rows or the view state. Whatever a
// worker would report goes through the inbox and shows only after begin_frame.
class LibraryListTest : public ::testing::Test {
 protected:
  // Returns once the App's first scan has been taken in, so a test starts with its entries in
  // place. The scan function holds its own copy of the list: every later scan returns the same
  // entries, even if library_ changes.
  void open(std::vector<LibraryEntry> library) {
    library_ = std::move(library);
    // Copies and shared handles only: a scan thread may still report after
    // the test has ended.
    AppContext context{home_.data_dir(), [repaints = repaints_] { ++*repaints; }, &clock_,
                       [library = library_](const Config&, std::stop_token) { return library; }};
    app_ = std::make_unique<App>(context);
    ASSERT_TRUE(wait_until([&] {
      app_->begin_frame();
      return !app_->library().scan_running();
    }));
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    // Copied into strings of its own, so the result stays valid when the rows are rebuilt.
    for (const auto& row : app_->library().rows().rows) out.emplace_back(row.id);
    return out;
  }

  // A worker's status as the next frame takes it.
  void set_update_status(std::string id, UpdateStatus status) {
    // Posting only queues the message; the frame after it hands the status to the library.
    app_->services().inbox->post(UpdateChecked{std::move(id), std::move(status)});
    app_->begin_frame();
  }

  test::TempHome home_;
  test::FakeClock clock_;
  std::vector<LibraryEntry> library_;
  std::shared_ptr<std::atomic<int>> repaints_ = std::make_shared<std::atomic<int>>(0);
  // Null until open has been called.
  std::unique_ptr<App> app_;
};

// Applies a series of changes to one App and checks after each whether the rows were built anew.
// The steps build on each other: "same search text" and "filter back" mean something only after
// the step before them.
TEST_F(LibraryListTest, RowsAreRebuiltOnlyWhenWhatTheyShowChanges) {
  open({game("a", "Alpha"), game("b", "Beta"), game("c", "Gamma")});
  // Rows are built on demand, so rows() has to be called before the counter is read; otherwise a
  // pending rebuild would be missed.
  auto rebuilds = [&] {
    app_->library().rows();
    return app_->library().list_rebuilds();
  };
  const auto first = rebuilds();
  EXPECT_EQ(rebuilds(), first) << "nothing changed";

  struct Change {
    const char* what;
    std::function<void()> apply;
    bool rebuilds;
  };
  // The scan's result counts as a change although it holds the same three entries. A status counts
  // only if it alters a row: "b" gets an available update and rebuilds, "c" is up to date and does
  // not.
  const Change changes[] = {
      {"search text", [&] { app_->library().view_state().search_text = "a"; }, true},
      {"same search text", [&] { app_->library().view_state().search_text = "a"; }, false},
      {"filter", [&] { app_->library().set_filter(LibraryFilter::Programs); }, true},
      {"filter back", [&] { app_->library().set_filter(LibraryFilter::All); }, true},
      {"selection", [&] { app_->library().select_entry("b"); }, false},
      {"a notice", [&] { app_->notify_info("x"); app_->begin_frame(); }, false},
      {"running set", [&] { app_->services().running_ids->lock()->insert("a"); }, true},
      {"update available",
       [&] { set_update_status("b", UpdateStatus{UpdateStatus::Kind::Available, "srv", ""}); }, true},
      {"another status, no update",
       [&] { set_update_status("c", UpdateStatus{UpdateStatus::Kind::UpToDate, "", ""}); }, false},
      {"a scan starts (only the spinner changes, read live)",
       [&] { app_->library().start_scan(); EXPECT_TRUE(app_->library().rows().spinner); }, false},
      {"its result arrives", [&] { ASSERT_TRUE(wait_until([&] { app_->begin_frame(); return !app_->library().scan_running(); })); }, true},
  };
  auto before = rebuilds();
  for (const Change& c : changes) {
    c.apply();
    const auto after = rebuilds();
    EXPECT_EQ(after != before, c.rebuilds) << c.what;
    // Moves the baseline on, so that a rebuild is charged only to the step that caused it.
    before = after;
  }
}

// The rows keep the library's order and are not sorted by name: "Delta" stays behind "Gamma",
// which is why "d" is the last row.
TEST_F(LibraryListTest, ArrowKeysMoveThroughTheVisibleRows) {
  open({game("a", "Alpha"), game("b", "Beta"), game("c", "Gamma"), game("d", "Delta")});
  // Shows a missing selection as "-", so that a failed check prints something readable.
  auto selected = [&] { return app_->library().view_state().selected.value_or("-"); };
  // Without a selection, down picks the first row rather than the second.
  app_->library().move_selection(1);
  EXPECT_EQ(selected(), "a");
  app_->library().move_selection(1);
  app_->library().move_selection(1);
  EXPECT_EQ(selected(), "c");
  app_->library().move_selection(1);
  app_->library().move_selection(1);
  EXPECT_EQ(selected(), "d") << "stops at the last row";
  // Five up from the fourth row would lie before the list, so the move ends at the first.
  app_->library().move_selection(-5);
  EXPECT_EQ(selected(), "a") << "stops at the first row";

  app_->library().view_state().selected.reset();
  app_->library().move_selection(-1);
  EXPECT_EQ(selected(), "d") << "up from no selection: the last row";

  // Only rows the search lets through count; a selection filtered out
  // starts again from the end the key points to.
  app_->library().select_entry("a");
  app_->library().view_state().search_text = "ta";  // Beta, Delta
  // "Alpha" does not contain "ta", so the selected "a" is hidden and counts as no selection: down
  // picks the first visible row, "b".
  app_->library().move_selection(1);
  EXPECT_EQ(selected(), "b");
  app_->library().move_selection(1);
  EXPECT_EQ(selected(), "d");
  // A move by key also asks the list to bring the selected row into view.
  EXPECT_TRUE(app_->library().view_state().scroll_to_selected);
}

TEST_F(LibraryListTest, EnterStartsOnlyWhatTheStartButtonWould) {
  test::TempDir dir;
  LibraryEntry runnable = game("r", "Läuft hier");
  // Has to come before open, which copies the entry into the App's scan function.
  test::give_program_that_exits(runnable, dir.path());
  open({game("n", "Ohne Startdatei"), runnable});
  auto launches = [&](const std::string& id) {
    auto state = app_->services().state->lock();
    // An entry that was never started has no record, and at() would throw for it; it counts as
    // zero launches.
    return state->play.contains(id) ? state->play.at(id).launches : 0;
  };

  app_->library().start_selected();  // nothing selected: nothing happens
  app_->library().select_entry("n");
  app_->library().start_selected();  // no target: the start button is disabled
  EXPECT_EQ(launches("n"), 0u);

  app_->library().select_entry("r");
  app_->library().start_selected();
  // The launch is counted by the time start_selected returns, so no wait is needed.
  EXPECT_EQ(launches("r"), 1u);
  // The frame takes in queued notices, so an error from the start would be the current notice in
  // the next check.
  app_->begin_frame();
  EXPECT_EQ(app_->current_notice(), nullptr);
  // The program exits at once; its waiting thread reports back.
  EXPECT_TRUE(wait_until([&] { return app_->services().running_ids->lock()->empty(); }));
}

TEST_F(LibraryListTest, EscapeClearsTheSearch) {
  open({game("a", "Alpha")});
  app_->library().view_state().search_text = "xyz";
  // Shows that the search really hid the entry; without this the check after clear_search would
  // prove little.
  EXPECT_TRUE(app_->library().rows().rows.empty());
  app_->library().clear_search();
  EXPECT_EQ(ids(), std::vector<std::string>{"a"});
}

// The cached view reads these live, not from its rows.
TEST_F(LibraryListTest, SpinnerAndEmptyTextFollowTheScanAtOnce) {
  open({});
  EXPECT_FALSE(app_->library().rows().spinner);
  EXPECT_TRUE(app_->library().rows().empty_text);
  app_->library().start_scan();
  // No frame runs between start_scan and these checks. While a scan runs, an empty list does not
  // yet mean an empty library, so the spinner takes the place of the text.
  EXPECT_TRUE(app_->library().rows().spinner);
  EXPECT_FALSE(app_->library().rows().empty_text);
  ASSERT_TRUE(wait_until([&] { app_->begin_frame(); return !app_->library().scan_running(); }));
  EXPECT_FALSE(app_->library().rows().spinner);
  EXPECT_TRUE(app_->library().rows().empty_text);
}

TEST_F(LibraryListTest, ActionsThatChangeWhatIsShownAskForAFrame) {
  open({game("a", "Alpha"), game("b", "Beta")});
  // "clear search" must ask for a frame even though the search is already empty. The rescan stands
  // last because its worker may ask for frames later, which would count for an action after it.
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"select", [&] { app_->library().select_entry("a"); }},
      {"filter", [&] { app_->library().set_filter(LibraryFilter::Games); }},
      {"arrow key", [&] { app_->library().move_selection(1); }},
      {"clear search", [&] { app_->library().clear_search(); }},
      {"tab", [&] { app_->select_tab(Tab::Downloads); }},
      {"rescan", [&] { app_->library().start_scan(); }},
  };
  for (const auto& [what, act] : actions) {
    const int before = repaints_->load();
    act();
    // Compared right after the call, so the request has to come from the action itself and not
    // from a later frame.
    EXPECT_GT(repaints_->load(), before) << what;
  }
}

TEST(FitWithEllipsis, CutsBetweenCharactersToTheWidth) {
  // One unit per character, so the widths are easy to read.
  const TextWidth chars = [](std::string_view s) {
    float n = 0;
    // Skips UTF-8 continuation bytes, whose top bits are 10. "Ł" is two bytes and counts once, so
    // "Łódź" is four wide with seven bytes, and "…" with its three bytes is one wide.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;
    return n;
  };
  struct Case {
    const char* text;
    float width;
    const char* expected;
  };
  // The ellipsis needs room too: at width 5, four characters and "…" remain. It stays even at
  // width 0, where nothing fits, while an empty text stays empty.
  const Case cases[] = {
      {"Sternenfeld", 11, "Sternenfeld"},  // fits exactly
      {"Sternenfeld", 20, "Sternenfeld"},
      {"Sternenfeld", 10, "Sternenfe…"},  // 9 characters and "…"
      {"Łódź – Ödland", 5, "Łódź…"},
      {"Łódź", 1, "…"},
      {"Łódź", 0, "…"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EXPECT_EQ(fit_with_ellipsis(c.text, c.width, chars), c.expected);
  }
}

}  // namespace
}  // namespace ludorin

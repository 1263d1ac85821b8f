// "Vorherige Version" and "Deinstallieren" of installed entries, driven
// through App without a window, on real folders.
#include <gtest/gtest.h>

#include <atomic>

#include "app/app.h"
#include "app/library_view.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// The text carries the display name "Sternenfeld", not the id "stern", so it matches only with the
// name that scan_install_folder gives this entry.
constexpr const char* kQuestion =
    "Sternenfeld deinstallieren? Auch eigene Dateien im Installationsordner (zum Beispiel Spielstände) werden "
    "gelöscht.";

// Lists each plain folder of the install folder as an installed entry whose
// version is its "version.txt", the way a scan finds them.
std::vector<LibraryEntry> scan_install_folder(const Config& config) {
  std::vector<LibraryEntry> out;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an iterator already at its end, so
  // the scan returns an empty list instead of throwing.
  for (const auto& item : fs::directory_iterator(config.install_dir, ec)) {
    const std::string name = item.path().filename().string();
    // A dot marks the helper folders: with "stern", "stern.old" and "stern.staging" on disk, only
    // "stern" becomes an entry.
    if (!item.is_directory() || name.find('.') != std::string::npos) continue;
    LibraryEntry e;
    e.id = name;
    e.name = name == "stern" ? "Sternenfeld" : name;
    e.version = read_text(item.path() / "version.txt");
    e.source = EntrySource::Installed;
    e.dir = item.path();
    // An entry without a target has a disabled start button anyway, and the start_enabled check
    // during a removal would then prove nothing.
    e.linux = LaunchTarget{"start"};
    out.push_back(e);
  }
  return out;
}

// Runs a real App on a temporary home that holds version 2.0 of "stern" and its predecessor 1.0.
// The tests call the library's actions directly and then compare the folders, the view state and
// the queued notices. No window runs frames here, so the helpers call begin_frame themselves to
// let the App take in what its workers posted.
class InstalledActions : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = home_.path() / "spiele";
    write_text(install_ / "stern" / "version.txt", "2.0");
    write_text(install_ / "stern" / "spielstand.sav", "Level 7");
    write_text(install_ / "stern.old" / "version.txt", "1.0");
    AppContext context{home_.data_dir(), [this] { ++repaints_; }, &clock_,
                       [](const Config& c, std::stop_token) { return scan_install_folder(c); }};
    app_ = std::make_unique<App>(context);
    // The config belongs to the App, so the folder can be set only once the App exists.
    app_->services().config.install_dir = install_;
    app_->library().start_scan();  // the first scan still read the default install folder
    rescan();
    // The selection comes last, when the scan of install_ has put "stern" into the library.
    app_->library().select_entry("stern");
  }

  // Waits for the removal of "Deinstallieren" and the scan it starts.
  void finish_removal(const std::string& id) {
    ASSERT_TRUE(test::wait_until([&] {
      // Read before the frame: once this is true, the following begin_frame takes in what the
      // finished removal posted. Read after it, the removal could end between the two calls, and
      // the wait would stop before the new scan had started.
      const bool removed = !app_->library().being_removed(id);
      app_->begin_frame();
      return removed && !app_->library().scan_running();
    }));
  }
  // Waits for the scan an action started.
  void rescan() {
    ASSERT_TRUE(test::wait_until([&] {
      app_->begin_frame();
      return !app_->library().scan_running();
    }));
  }
  // Gives the version from the last scan taken in, not from the disk. The placeholder tells a
  // missing entry from one with an empty version.
  std::string current_version() {
    const LibraryEntry* e = app_->library().find_entry("stern");
    return e ? e->version : "(fehlt)";
  }
  // The notices posted since the last forget_notices, not yet shown.
  std::vector<QueuedNotice> notices() {
    auto all = app_->services().inbox->notices();
    // Drops the notices already dealt with: with forgotten_ at 2 and four notices, the last two
    // stay. Frames take notices out of the inbox, so the list can be shorter than the count; the
    // min keeps the range valid then.
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten_, all.size())));
    return all;
  }
  // Only remembers a count; the inbox keeps its notices.
  void forget_notices() { forgotten_ = app_->services().inbox->notices().size(); }
  std::size_t forgotten_ = 0;

  test::TempHome home_;
  test::FakeClock clock_;
  fs::path install_;
  std::atomic<int> repaints_{0};
  // Declared last and so destroyed first, while the clock, the counter and the folders the App
  // uses still exist.
  std::unique_ptr<App> app_;
};

TEST_F(InstalledActions, PreviousVersionTwiceSwitchesBackAndForth) {
  auto v = details_view(app_->library());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->footer, DetailsFooter::InstalledActions);
  EXPECT_TRUE(v->previous_version_shown);
  EXPECT_TRUE(v->version_actions_enabled);
  EXPECT_EQ(current_version(), "2.0");

  // The first pass brings back 1.0 and must keep 2.0 as the new previous version, or the second
  // pass could not return to it.
  for (const char* expected : {"1.0", "2.0"}) {
    const int before = repaints_;
    app_->library().restore_previous_version("stern");
    // Checked before rescan, whose frames take the notice out of the inbox. That is also why the
    // second pass again finds exactly one.
    EXPECT_EQ(notices(), (std::vector<QueuedNotice>{{"Vorherige Version wiederhergestellt", false}}));
    EXPECT_TRUE(app_->library().scan_running());
    EXPECT_GT(repaints_, before);
    rescan();
    EXPECT_EQ(current_version(), expected);
    // The selection is held by id and survives both the switch and the scan.
    EXPECT_EQ(app_->library().view_state().selected, "stern");
  }
  EXPECT_FALSE(fs::exists(install_ / "stern.swap"));
}

TEST_F(InstalledActions, WithoutPreviousVersionNoButtonAndAnErrorNotice) {
  // Removed after the scan in SetUp and with no new one, so the view has to notice the change by
  // itself.
  fs::remove_all(install_ / "stern.old");
  const auto v = details_view(app_->library());
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->previous_version_shown);
  app_->library().restore_previous_version("stern");
  EXPECT_EQ(notices(), (std::vector<QueuedNotice>{{"Keine vorherige Version vorhanden", true}}));
  EXPECT_FALSE(app_->library().scan_running());
  EXPECT_EQ(read_text(install_ / "stern" / "version.txt"), "2.0");
}

TEST_F(InstalledActions, WhileTheEntryRunsBothButtonsAreShownButDisabled) {
  // Stands in for a started program; no process runs. The lock lasts only for this statement, so
  // details_view can take it afterwards.
  app_->services().running_ids->lock()->insert("stern");
  const auto v = details_view(app_->library());
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->previous_version_shown);
  EXPECT_FALSE(v->version_actions_enabled);
  app_->services().running_ids->lock()->erase("stern");
  // The buttons follow the set at once, with no frame or scan in between.
  EXPECT_TRUE(details_view(app_->library())->version_actions_enabled);
}

TEST_F(InstalledActions, UninstallAsksFirst) {
  write_text(install_ / "stern.staging" / "version.txt", "3.0");
  EXPECT_FALSE(uninstall_question_text(app_->library()));

  int before = repaints_;
  app_->library().ask_uninstall("stern");
  EXPECT_EQ(uninstall_question_text(app_->library()), kQuestion);
  EXPECT_GT(repaints_, before);

  // "Abbrechen" keeps everything.
  before = repaints_;
  app_->library().answer_uninstall(false);
  EXPECT_FALSE(uninstall_question_text(app_->library()));
  EXPECT_GT(repaints_, before);
  EXPECT_FALSE(app_->library().scan_running());
  EXPECT_EQ(read_text(install_ / "stern" / "spielstand.sav"), "Level 7");
  EXPECT_TRUE(fs::exists(install_ / "stern.old"));
  EXPECT_EQ(app_->library().view_state().selected, "stern");

  // "Deinstallieren" removes the current and the previous version, on the
  // task runner; until it is done the entry says so and nothing starts.
  app_->library().ask_uninstall("stern");
  before = repaints_;
  app_->library().answer_uninstall(true);
  EXPECT_FALSE(uninstall_question_text(app_->library()));
  EXPECT_GT(repaints_, before);
  // A quick removal may have ended by now, so the intermediate state is checked only if it is
  // still there.
  if (app_->library().being_removed("stern")) {
    const auto v = details_view(app_->library());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->removal_note, kBeingRemovedText);
    EXPECT_FALSE(v->start_enabled);
    EXPECT_FALSE(v->version_actions_enabled);
  }
  finish_removal("stern");
  EXPECT_FALSE(fs::exists(install_ / "stern"));
  EXPECT_FALSE(fs::exists(install_ / "stern.old"));
  EXPECT_TRUE(fs::exists(install_ / "stern.staging"));  // left by an install, not touched
  // With the entry gone the selection is cleared too, and so there are no details to show.
  EXPECT_FALSE(app_->library().view_state().selected);
  EXPECT_FALSE(details_view(app_->library()));
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(current_version(), "(fehlt)");
}

TEST_F(InstalledActions, UnsafeIdsOnlyGiveAnErrorNotice) {
  // Seen from "spiele", the id "../opfer" leads to this folder and, with ".old" added, to the next
  // one. Both must keep their files.
  write_text(home_.path() / "opfer" / "datei", "bleibt");
  write_text(home_.path() / "opfer.old" / "datei", "bleibt");
  // One id that leads to a sibling of the install folder, one that is its parent, and one that
  // names a nested folder.
  for (const std::string id : {"../opfer", "..", "a/b"}) {
    app_->library().restore_previous_version(id);
    app_->library().ask_uninstall(id);
    app_->library().answer_uninstall(true);
    // The removal posts its notice before it ends.
    ASSERT_TRUE(test::wait_until([&] { return notices().size() == 2; }));
    // One notice comes from the restore and one from the confirmed removal, with the same text.
    EXPECT_EQ(notices(), (std::vector<QueuedNotice>{{"Unsicherer Pfad im Release: " + id, true},
                                                     {"Unsicherer Pfad im Release: " + id, true}}))
        << id;
    ASSERT_TRUE(test::wait_until([&] {
      app_->begin_frame();
      return !app_->library().being_removed(id);
    }));
    // Comes after the removal has ended, so that the next id starts counting at zero and again
    // waits for exactly two.
    forget_notices();
    EXPECT_FALSE(app_->library().scan_running()) << id;
  }
  EXPECT_EQ(read_text(home_.path() / "opfer" / "datei"), "bleibt");
  EXPECT_EQ(read_text(home_.path() / "opfer.old" / "datei"), "bleibt");
  EXPECT_EQ(current_version(), "2.0");
}

}  // namespace
}  // namespace ludorin

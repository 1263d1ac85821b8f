/*
 * Checks on real folders how the current and the previous version of a game change places, how a
 * half-done exchange is undone, and how both are removed. A version is a folder whose version.txt
 * holds a letter, so after a call layout or read_text tells which version lies under which name.
 * The fixture starts with A as current and B as previous. Failures come in through the optional
 * last argument, a callback for the rename or the removal. The rename callbacks pass the other
 * calls on to the file system, so the folders show the real state after a partial exchange.
 */
#include "install/previous_version.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;

// Which version each folder of "spiel" holds, by its marker file; absent
// folders are left out.
std::map<std::string, std::string> layout(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // Looks at these four names only, and a folder without its marker counts as absent. Other
  // folders, or an empty "spiel.swap", need a check of their own.
  for (const char* name : {"spiel", "spiel.old", "spiel.swap", "spiel.staging"})
    if (fs::exists(dir / name / "version.txt")) out[name] = read_text(dir / name / "version.txt");
  return out;
}

// The second file lies in a subfolder, so a move that took only the top level would be noticed.
void install_version(const fs::path& folder, const std::string& version) {
  write_text(folder / "version.txt", version);
  write_text(folder / "daten" / "spielstand.sav", "stand " + version);
}

class PreviousVersion : public ::testing::Test {
 protected:
  void SetUp() override {
    install_version(dir_ / "spiel", "A");
    install_version(dir_ / "spiel.old", "B");
  }
  TempDir dir_;
};

TEST_F(PreviousVersion, ExchangeTwiceRestoresTheFirstArrangement) {
  ASSERT_TRUE(exchange_previous_version(dir_.path(), "spiel"));
  EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel", "B"}, {"spiel.old", "A"}}));
  EXPECT_EQ(read_text(dir_ / "spiel" / "daten" / "spielstand.sav"), "stand B");  // whole folders move
  ASSERT_TRUE(exchange_previous_version(dir_.path(), "spiel"));
  EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel", "A"}, {"spiel.old", "B"}}));
}

TEST_F(PreviousVersion, WithoutAFolderOfThePreviousVersionNothingChanges) {
  fs::remove_all(dir_ / "spiel.old");
  // A plain file makes the name exist, so a test for mere existence would take it for a previous
  // version.
  write_text(dir_ / "spiel.old", "eine Datei, kein Ordner");
  EXPECT_FALSE(has_previous_version(dir_.path(), "spiel"));
  const auto done = exchange_previous_version(dir_.path(), "spiel");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text(), "Keine vorherige Version vorhanden");
  EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel", "A"}}));
}

// Each of the three renames fails in turn: the ones before it are undone and
// both versions are back in place, with no "spiel.swap" left.
TEST_F(PreviousVersion, AFailedRenameIsUndoneNewestFirst) {
  // The rounds share the fixture's folders. Each one can start from A and B only because the
  // failed exchange before it put them back.
  for (int failing = 1; failing <= 3; ++failing) {
    std::vector<std::pair<std::string, std::string>> calls;
    int count = 0;
    const auto rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
      calls.emplace_back(from.filename().string(), to.filename().string());
      // Testing for equality fails exactly one call. The undo renames come later in the count and
      // go through.
      if (++count == failing) ec = std::make_error_code(std::errc::device_or_resource_busy);
      else fs::rename(from, to, ec);
    };
    const auto done = exchange_previous_version(dir_.path(), "spiel", rename);
    ASSERT_FALSE(done) << failing;
    EXPECT_EQ(done.error().text(), os_error_text(std::make_error_code(std::errc::device_or_resource_busy)));
    EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel", "A"}, {"spiel.old", "B"}}))
        << failing;
    EXPECT_FALSE(fs::exists(dir_ / "spiel.swap")) << failing;

    using Calls = std::vector<std::pair<std::string, std::string>>;
    // Both names are taken at the start, so the current version steps aside to "spiel.swap" before
    // the previous one can move in.
    const Calls forward{{"spiel", "spiel.swap"}, {"spiel.old", "spiel"}, {"spiel.swap", "spiel.old"}};
    // The failed call is recorded too, so the list begins with as many forward renames as the
    // value of failing.
    Calls expected(forward.begin(), forward.begin() + failing);
    // Index failing - 1 is the rename that failed, so undoing starts one before it. For failing =
    // 3 the undo calls are "spiel" to "spiel.old", then "spiel.swap" to "spiel"; for failing = 1
    // there are none.
    for (int undo = failing - 2; undo >= 0; --undo) expected.emplace_back(forward[undo].second, forward[undo].first);
    EXPECT_EQ(calls, expected) << failing;
  }
}

// The exchange fails, and so does the undo: the error names where each
// version now lies, and that is where they are.
TEST_F(PreviousVersion, AFailedUndoSaysWhichFolderHoldsWhichVersion) {
  struct Case {
    int failing;       // the rename of the exchange that fails
    int undo_failing;  // which undo fails, 1 = the newest
    std::string current, previous;  // where A and B are left
  };
  // In {2, 1} A has moved to "spiel.swap" and cannot return, while B never moved. In {3, 1} B
  // already lies in "spiel" and its way back fails. In {3, 2} B returns to "spiel.old", but A
  // stays in "spiel.swap".
  const Case cases[] = {
      {2, 1, "spiel.swap", "spiel.old"},
      {3, 1, "spiel.swap", "spiel"},
      {3, 2, "spiel.swap", "spiel.old"},
  };
  for (const Case& c : cases) {
    // Each case needs folders of its own, because a failed undo leaves the versions displaced.
    TempDir dir;
    install_version(dir / "spiel", "A");
    install_version(dir / "spiel.old", "B");
    int count = 0;
    const auto rename = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
      ++count;
      if (count == c.failing) ec = std::make_error_code(std::errc::device_or_resource_busy);
      else if (count == c.failing + c.undo_failing) ec = std::make_error_code(std::errc::permission_denied);
      else fs::rename(from, to, ec);
    };
    const auto done = exchange_previous_version(dir.path(), "spiel", rename);
    ASSERT_FALSE(done);
    const std::string at = std::to_string(c.failing) + "/" + std::to_string(c.undo_failing);
    EXPECT_EQ(done.error().text(),
              os_error_text(std::make_error_code(std::errc::device_or_resource_busy)) +
                  "; Zurückbenennen fehlgeschlagen: " +
                  os_error_text(std::make_error_code(std::errc::permission_denied)) +
                  ". Die bisher aktuelle Version liegt in \"" + (dir / c.current).string() +
                  "\", die vorherige in \"" + (dir / c.previous).string() + "\"")
        << at;
    EXPECT_EQ(read_text(dir / c.current / "version.txt"), "A") << at;
    EXPECT_EQ(read_text(dir / c.previous / "version.txt"), "B") << at;
  }
}

TEST_F(PreviousVersion, RemoveTakesCurrentAndPreviousAndLeavesStaging) {
  install_version(dir_ / "spiel.staging", "C");
  install_version(dir_ / "anderes", "X");
  ASSERT_TRUE(remove_installation(dir_.path(), "spiel"));
  EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel.staging", "C"}}));
  EXPECT_TRUE(fs::exists(dir_ / "anderes" / "version.txt"));
  // Nothing installed any more: nothing to do, no error.
  EXPECT_TRUE(remove_installation(dir_.path(), "spiel"));
}

TEST_F(PreviousVersion, AFailedRemovalLeavesThePreviousVersion) {
  std::vector<std::string> removed;
  const auto remove = [&](const fs::path& folder) -> Status {
    removed.push_back(folder.filename().string());
    return fail("spiel: belegt");
  };
  const auto done = remove_installation(dir_.path(), "spiel", remove);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text(), "spiel: belegt");
  // The callback deletes nothing and records what it was asked for. A single entry shows that the
  // current version goes first and that its failure ends the removal before "spiel.old" is tried.
  EXPECT_EQ(removed, std::vector<std::string>{"spiel"});
  EXPECT_EQ(layout(dir_.path()), (std::map<std::string, std::string>{{"spiel", "A"}, {"spiel.old", "B"}}));
}

// An id that is not one plain folder name would name folders outside the
// install folder; such ids change nothing.
TEST(PreviousVersionIds, UnsafeIdsAreRefused) {
  TempDir root;
  // The install folder lies one level down, so "../opfer" would lead to a real folder within the
  // temporary directory. With "opfer.old" beside it, an accepted id would have something to
  // exchange as well as to delete.
  const fs::path install = root / "install";
  install_version(root / "opfer", "V");
  install_version(root / "opfer.old", "W");
  // Joined to the install folder, "." and the empty id would name that folder itself, and this
  // version would be lost with it.
  install_version(install / "x", "Y");
  const std::string ids[] = {"../opfer", "..", ".", "", "a/b", "a\\b", "c:", std::string("a\0b", 3)};
  for (const std::string& id : ids) {
    const auto removed = remove_installation(install, id);
    ASSERT_FALSE(removed) << id;
    EXPECT_EQ(removed.error().text(), "Unsicherer Pfad im Release: " + id);
    EXPECT_FALSE(exchange_previous_version(install, id)) << id;
    EXPECT_FALSE(has_previous_version(install, id)) << id;
  }
  EXPECT_EQ(read_text(root / "opfer" / "version.txt"), "V");
  EXPECT_EQ(read_text(root / "opfer.old" / "version.txt"), "W");
  EXPECT_EQ(read_text(install / "x" / "version.txt"), "Y");
}

}  // namespace
}  // namespace ludorin

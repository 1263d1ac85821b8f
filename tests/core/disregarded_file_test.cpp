// A settings or state file that was unusable at startup is kept as
// "<name>.broken" by the first save instead of being overwritten silently.
#include "core/disregarded_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/config.h"
#include "core/state.h"
#include "support/data_home.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// The same rules for both files: the loader, the saver and a damaged text.
struct FileKind {
  const char* name;
  const char* broken_text;
  std::function<bool()> load_gives_empty;
  std::function<Status()> save;
  std::function<DisregardedFile&()> mark;
};

std::vector<FileKind> kinds() {
  return {
      {"config.toml", "linux_runner = \"auto\"\nscan_depth = 5\n",
       [] { return load_config() == default_config(); },
       [] {
         Config c = default_config();
         c.scan_depth = 8;
         return save_config(c);
       },
       disregarded_config_file},
      {"state.json", R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3}]})",
       [] { return load_state() == State{}; },
       [] {
         State s;
         record_start(s, "doom", 5);
         return save_state(s);
       },
       disregarded_state_file},
  };
}

class DisregardedFiles : public test::DataHomeTest {
 protected:
  fs::path path(const FileKind& k) const { return home.data_dir() / k.name; }
  fs::path broken(const FileKind& k) const { return home.data_dir() / (std::string(k.name) + ".broken"); }
};

TEST_F(DisregardedFiles, FirstSaveKeepsTheUnusableFile) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    write_text(path(k), k.broken_text);
    EXPECT_TRUE(k.load_gives_empty()) << k.name;
    EXPECT_EQ(read_text(path(k)), k.broken_text) << "loading changes nothing";
    EXPECT_FALSE(fs::exists(broken(k)));

    ASSERT_TRUE(k.save().has_value()) << k.name;
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
    EXPECT_FALSE(k.load_gives_empty()) << "the new file is in place: " << k.name;
  }
}

TEST_F(DisregardedFiles, OlderBrokenFileIsReplaced) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    write_text(broken(k), "an older damaged file");
    write_text(path(k), k.broken_text);
    k.load_gives_empty();
    ASSERT_TRUE(k.save().has_value()) << k.name;
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
  }
}

TEST_F(DisregardedFiles, SecondSaveDoesNotCopyAgain) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    write_text(path(k), k.broken_text);
    k.load_gives_empty();
    ASSERT_TRUE(k.save().has_value());
    ASSERT_TRUE(k.save().has_value());
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
    EXPECT_FALSE(k.mark().pending());
  }
}

TEST_F(DisregardedFiles, MissingOrGoodFileMakesNoBrokenCopy) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    fs::remove_all(home.data_dir());
    k.load_gives_empty();  // missing
    ASSERT_TRUE(k.save().has_value());
    k.load_gives_empty();  // good
    ASSERT_TRUE(k.save().has_value());
    EXPECT_FALSE(fs::exists(broken(k))) << k.name;
  }
}

// When the unusable file has gone by the time of the save, there is nothing
// to keep and the save goes ahead.
TEST_F(DisregardedFiles, FileRemovedBeforeTheSave) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    write_text(path(k), k.broken_text);
    k.load_gives_empty();
    fs::remove(path(k));
    ASSERT_TRUE(k.save().has_value());
    EXPECT_FALSE(fs::exists(broken(k)));
    EXPECT_FALSE(k.mark().pending());
  }
}

// If the copy cannot be made, the save fails rather than destroy the only
// copy of the user's text, and the next save tries again.
TEST_F(DisregardedFiles, FailedCopyStopsTheSave) {
  for (const FileKind& k : kinds()) {
    clear_marks();
    write_text(path(k), k.broken_text);
    k.load_gives_empty();
    write_text(broken(k) / "inside", "a folder is in the way");
    auto saved = k.save();
    ASSERT_FALSE(saved.has_value()) << k.name;
    EXPECT_EQ(saved.error().chain().size(), 1u);
    EXPECT_EQ(read_text(path(k)), k.broken_text);
    EXPECT_TRUE(k.mark().pending());

    fs::remove_all(broken(k));
    ASSERT_TRUE(k.save().has_value());
    EXPECT_EQ(read_text(broken(k)), k.broken_text);
  }
}

// Invalid UTF-8 is read (as bytes) and then refused, so it is kept too.
TEST_F(DisregardedFiles, InvalidUtf8IsKept) {
  write_text(home.data_dir() / "config.toml", "proton_path = \"\xff\"\n");
  EXPECT_EQ(load_config(), default_config());
  ASSERT_TRUE(save_config(default_config()).has_value());
  EXPECT_EQ(read_text(home.data_dir() / "config.toml.broken"), "proton_path = \"\xff\"\n");
}

TEST(DisregardedFile, MarksAreSeparate) {
  DisregardedFile a, b;
  a.mark();
  EXPECT_TRUE(a.pending());
  EXPECT_FALSE(b.pending());
  a.clear();
  EXPECT_FALSE(a.pending());
  EXPECT_NE(&disregarded_config_file(), &disregarded_state_file());
}

}  // namespace
}  // namespace ludorin

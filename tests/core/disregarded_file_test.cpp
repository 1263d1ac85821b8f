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
  std::function<bool(const DataDir&)> load_gives_empty;
  std::function<Status(const DataDir&)> save;
  std::function<DisregardedFile&(const DataDir&)> mark;
};

std::vector<FileKind> kinds() {
  return {
      {"config.toml", "linux_runner = \"auto\"\nscan_depth = 5\n",
       [](const DataDir& dir) { return load_config(dir) == default_config(dir.root()); },
       [](const DataDir& dir) {
         Config c = default_config(dir.root());
         c.scan_depth = 8;
         return save_config(dir, c);
       },
       [](const DataDir& dir) -> DisregardedFile& { return dir.disregarded_config(); }},
      {"state.json", R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3}]})",
       [](const DataDir& dir) { return load_state(dir) == State{}; },
       [](const DataDir& dir) {
         State s;
         record_start(s, "doom", 5);
         return save_state(dir, s);
       },
       [](const DataDir& dir) -> DisregardedFile& { return dir.disregarded_state(); }},
  };
}

class DisregardedFiles : public test::DataHomeTest {
 protected:
  fs::path path(const FileKind& k) const { return home.data_dir() / k.name; }
  fs::path broken(const FileKind& k) const { return home.data_dir() / (std::string(k.name) + ".broken"); }
};

TEST_F(DisregardedFiles, FirstSaveKeepsTheUnusableFile) {
  for (const FileKind& k : kinds()) {
    write_text(path(k), k.broken_text);
    EXPECT_TRUE(k.load_gives_empty(dir)) << k.name;
    EXPECT_EQ(read_text(path(k)), k.broken_text) << "loading changes nothing";
    EXPECT_FALSE(fs::exists(broken(k)));

    ASSERT_TRUE(k.save(dir).has_value()) << k.name;
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
    EXPECT_FALSE(k.load_gives_empty(dir)) << "the new file is in place: " << k.name;
  }
}

TEST_F(DisregardedFiles, OlderBrokenFileIsReplaced) {
  for (const FileKind& k : kinds()) {
    write_text(broken(k), "an older damaged file");
    write_text(path(k), k.broken_text);
    k.load_gives_empty(dir);
    ASSERT_TRUE(k.save(dir).has_value()) << k.name;
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
  }
}

TEST_F(DisregardedFiles, SecondSaveDoesNotCopyAgain) {
  for (const FileKind& k : kinds()) {
    write_text(path(k), k.broken_text);
    k.load_gives_empty(dir);
    ASSERT_TRUE(k.save(dir).has_value());
    ASSERT_TRUE(k.save(dir).has_value());
    EXPECT_EQ(read_text(broken(k)), k.broken_text) << k.name;
    EXPECT_FALSE(k.mark(dir).pending());
  }
}

TEST_F(DisregardedFiles, MissingOrGoodFileMakesNoBrokenCopy) {
  for (const FileKind& k : kinds()) {
    fs::remove_all(home.data_dir());
    k.load_gives_empty(dir);  // missing
    ASSERT_TRUE(k.save(dir).has_value());
    k.load_gives_empty(dir);  // good
    ASSERT_TRUE(k.save(dir).has_value());
    EXPECT_FALSE(fs::exists(broken(k))) << k.name;
  }
}

// When the unusable file has gone by the time of the save, there is nothing
// to keep and the save goes ahead.
TEST_F(DisregardedFiles, FileRemovedBeforeTheSave) {
  for (const FileKind& k : kinds()) {
    write_text(path(k), k.broken_text);
    k.load_gives_empty(dir);
    fs::remove(path(k));
    ASSERT_TRUE(k.save(dir).has_value());
    EXPECT_FALSE(fs::exists(broken(k)));
    EXPECT_FALSE(k.mark(dir).pending());
  }
}

// If the copy cannot be made, the save fails rather than destroy the only
// copy of the user's text, and the next save tries again.
TEST_F(DisregardedFiles, FailedCopyStopsTheSave) {
  for (const FileKind& k : kinds()) {
    write_text(path(k), k.broken_text);
    k.load_gives_empty(dir);
    write_text(broken(k) / "inside", "a folder is in the way");
    auto saved = k.save(dir);
    ASSERT_FALSE(saved.has_value()) << k.name;
    EXPECT_EQ(saved.error().chain().size(), 1u);
    EXPECT_EQ(read_text(path(k)), k.broken_text);
    EXPECT_TRUE(k.mark(dir).pending());

    fs::remove_all(broken(k));
    ASSERT_TRUE(k.save(dir).has_value());
    EXPECT_EQ(read_text(broken(k)), k.broken_text);
  }
}

// Invalid UTF-8 is read (as bytes) and then refused, so it is kept too.
TEST_F(DisregardedFiles, InvalidUtf8IsKept) {
  write_text(home.data_dir() / "config.toml", "proton_path = \"\xff\"\n");
  EXPECT_EQ(load_config(dir), default_config(home.data_dir()));
  ASSERT_TRUE(save_config(dir, default_config(home.data_dir())).has_value());
  EXPECT_EQ(read_text(home.data_dir() / "config.toml.broken"), "proton_path = \"\xff\"\n");
}

TEST(DisregardedFile, MarksAreSeparate) {
  DisregardedFile a, b;
  a.mark();
  EXPECT_TRUE(a.pending());
  EXPECT_FALSE(b.pending());
  a.clear();
  EXPECT_FALSE(a.pending());
}

}  // namespace
}  // namespace ludorin

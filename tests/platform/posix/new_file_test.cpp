/*
 * Checks how NewFile claims a name, writes, and closes, using real files in a temporary folder.
 * Creation has to fail on a taken name, while create_unique moves on to the next number.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Whatever is already at the name stays as it is: a file, or a link that
// would otherwise lead the write somewhere else.
TEST(NewFile, NeverOpensWhatExists) {
  test::TempDir dir;
  write_text(dir / "da", "alt");
  // The link's target does not exist, so a create that followed the link would make ziel; the last
  // check would then find it.
  fs::create_symlink(dir / "ziel", dir / "link");
  for (const char* name : {"da", "link"}) {
    auto file = NewFile::create(dir / name, 0600);
    ASSERT_FALSE(file) << name;
    EXPECT_EQ(file.error().text(), "File exists (os error 17)");
  }
  EXPECT_EQ(read_text(dir / "da"), "alt");
  EXPECT_FALSE(fs::exists(dir / "ziel"));
}

TEST(NewFile, WritesWithItsModeAndSyncs) {
  test::TempDir dir;
  // Here the umask does apply, unlike in a copy that keeps its source's bits: 0666 without 022
  // leaves 0644.
  const mode_t previous = ::umask(022);
  auto file = NewFile::create(dir / "neu", 0666);
  ::umask(previous);
  ASSERT_TRUE(file) << file.error().text();
  ASSERT_TRUE(file->write("ein"));
  ASSERT_TRUE(file->write("e Zeile\n"));
  ASSERT_TRUE(file->sync_and_close());
  // Once closed, the file has to refuse further writes, and the content read next shows that
  // nothing was added.
  EXPECT_FALSE(file->write("zu spät"));
  EXPECT_EQ(read_text(dir / "neu"), "eine Zeile\n");
  struct stat st{};
  ASSERT_EQ(::stat((dir / "neu").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(NewFile, UniqueNamesSkipTakenOnes) {
  test::TempDir dir;
  write_text(dir / ".upload-0", "fremd");
  auto first = NewFile::create_unique(dir.path(), ".upload-", 0600);
  // Number 0 is taken by the foreign file and 1 by the first call, whose file still exists, so
  // this call ends at 2.
  auto second = NewFile::create_unique(dir.path(), ".upload-", 0600);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->path(), dir / ".upload-1");
  EXPECT_EQ(second->path(), dir / ".upload-2");
  EXPECT_EQ(read_text(dir / ".upload-0"), "fremd");

  // A missing folder is no taken name: trying higher numbers could not help, so the error has to
  // come back.
  auto missing = NewFile::create_unique(dir / "fehlt", ".upload-", 0600);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "Datei oder Ordner nicht gefunden (No such file or directory, os error 2)");
}

}  // namespace
}  // namespace ludorin::platform

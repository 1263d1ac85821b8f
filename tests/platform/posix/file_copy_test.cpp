/*
 * Runs copy_file_fast and link_or_copy on real files, each test in its own temporary folder. A
 * test builds its sources, makes the call and then reads content, mode bits or existence back from
 * disk, so a success result alone is not enough to pass.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

TEST(FileCopy, CopyReplacesALinkedDestinationWithoutWritingThroughIt) {
  test::TempDir dir;
  write_text(dir / "object", "Objekt");
  write_text(dir / "neu", "neuer Inhalt");
  auto linked = link_or_copy(dir / "object", dir / "ziel");
  ASSERT_TRUE(linked) << linked.error().text();
  EXPECT_EQ(*linked, Placed::Linked);

  // ziel is linked to object's data here, so a copy that truncated and rewrote ziel in place would
  // change object too.
  ASSERT_TRUE(copy_file_fast(dir / "neu", dir / "ziel"));
  EXPECT_EQ(read_text(dir / "ziel"), "neuer Inhalt");
  EXPECT_EQ(read_text(dir / "object"), "Objekt");
}

TEST(FileCopy, CopyKeepsPermissionBitsTheUmaskWouldTake) {
  test::TempDir dir;
  write_text(dir / "prog", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((dir / "prog").c_str(), 0777), 0);
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test. Under 022 a plain create with 0777 would end as 0755.
  const mode_t before = ::umask(022);
  const auto copied = copy_file_fast(dir / "prog", dir / "kopie");
  ::umask(before);
  ASSERT_TRUE(copied) << copied.error().text();
  struct stat st {};
  ASSERT_EQ(::stat((dir / "kopie").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u);
}

TEST(FileCopy, LargeAndEmptyFilesArriveWhole) {
  test::TempDir dir;
  std::string large(5 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, so a block landing 4096 bytes off shows up as a
  // difference.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
  for (const std::string& bytes : {large, std::string()}) {
    write_text(dir / "quelle", bytes);
    ASSERT_TRUE(copy_file_fast(dir / "quelle", dir / "kopie"));
    EXPECT_TRUE(read_text(dir / "kopie") == bytes) << bytes.size();
  }
}

TEST(FileCopy, SourcesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "ordner");
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here.
  EXPECT_FALSE(copy_file_fast(dir / "fifo", dir / "a"));
  EXPECT_FALSE(copy_file_fast(dir / "ordner", dir / "b"));
  EXPECT_FALSE(link_or_copy(dir / "fifo", dir / "c"));
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_FALSE(fs::exists(dir / "c"));
}

}  // namespace
}  // namespace ludorin::platform

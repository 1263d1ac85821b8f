// Names with umlauts through every writer and the walk, links that the walk
// does not follow, and readers that take only files.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dir_walk.h"
#include "platform/durable_file.h"
#include "platform/file_copy.h"
#include "platform/file_lock.h"
#include "platform/flush_files.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/regular_file.h"
#include "platform/windows/dir_entry_kind.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

// A path built from plain char text is read in the ANSI code page on Windows. Text of char8_t is
// taken as UTF-8, so the umlauts arrive whole in the wide name.
fs::path utf8_path(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

// Sorted, because a directory listing promises no order and the tests compare whole lists. Entries
// of another kind are dropped, so a wrongly classified entry shows up as a missing name.
std::vector<std::string> names(const std::vector<DirEntry>& entries, DirEntry::Kind kind) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    if (e.kind == kind) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

// Names go in as wide paths and must come back from the walk as the same UTF-8 bytes that the
// literals hold.
TEST(WindowsFiles, UmlautNamesThroughWritersAndTheWalk) {
  test::TempDir dir;
  const fs::path folder = dir.path() / utf8_path("Spiele für Jürgen");
  fs::create_directory(folder);
  ASSERT_TRUE(write_file_synced(folder / utf8_path("Grüße.toml"), "a"));
  // Old and new name both hold umlauts. The list below has just the new one, so a rename that left
  // the source behind would fail there.
  ASSERT_TRUE(rename_durably(folder / utf8_path("Grüße.toml"), folder / utf8_path("Größe.toml")));
  auto created = NewFile::create(folder / utf8_path("Übung.txt"), 0666);
  ASSERT_TRUE(created) << created.error().text();
  ASSERT_TRUE(created->write("Ü"));
  ASSERT_TRUE(created->sync_and_close());
  // The name is the prefix plus a number. In a folder with no such file the test expects the
  // number 0, hence "ñ-0" in the list below.
  auto unique = NewFile::create_unique(folder, "ñ-", 0666);
  ASSERT_TRUE(unique) << unique.error().text();
  fs::create_directory(folder / utf8_path("Ordner ß"));

  // Opened from the parent, so that the folder's own umlaut name also passes through open_child
  // and not just through a path.
  auto handle = DirHandle::open(dir.path());
  ASSERT_TRUE(handle) << handle.error().text();
  auto child = handle->open_child("Spiele für Jürgen");
  ASSERT_TRUE(child) << child.error().text();
  auto entries = child->entries();
  ASSERT_TRUE(entries) << entries.error().text();
  // Strings compare as unsigned bytes: "G" (0x47) comes first, then "Ü" (0xC3 0x9C), then "ñ"
  // (0xC3 0xB1).
  EXPECT_EQ(names(*entries, DirEntry::Kind::File), (std::vector<std::string>{"Größe.toml", "Übung.txt", "ñ-0"}));
  EXPECT_EQ(names(*entries, DirEntry::Kind::Dir), (std::vector<std::string>{"Ordner ß"}));
  EXPECT_TRUE(child->leads_to_file("Größe.toml"));
  EXPECT_FALSE(child->leads_to_file("Ordner ß"));
  EXPECT_EQ(child->read_file_at("Übung.txt"), "Ü");
  EXPECT_TRUE(child->open_child("Ordner ß"));
}

// The target exists beforehand: the rename has to replace it, not fail, and the old name has to be
// gone afterwards.
TEST(WindowsFiles, ReplacingRenameAndItsError) {
  test::TempDir dir;
  test::write_text(dir / "neu", "neu");
  test::write_text(dir / "alt", "alt");
  ASSERT_TRUE(rename_durably(dir / "neu", dir / "alt"));
  EXPECT_EQ(test::read_text(dir / "alt"), "neu");
  EXPECT_FALSE(fs::exists(dir / "neu"));
  const auto missing = rename_durably(dir / "fehlt", dir / "alt");
  ASSERT_FALSE(missing);
  // The wording before the code depends on the system's language, so the test looks for the code
  // alone. The closing bracket belongs to the search, or codes such as 21 would match as well.
  EXPECT_NE(missing.error().text().find("os error 2)"), std::string::npos) << missing.error().text();
}

// The reparse attribute does not settle the kind by itself, the tag does: a mount point or
// symbolic link is a Link, while the placeholder folder and the deduplicated file keep the kind
// their other attributes give. With the attribute set and a tag of 0 the entry counts as a Link,
// so the walk stays out when it cannot tell.
TEST(WindowsFiles, EntryKindFromAttributesAndTag) {
  const struct {
    const char* name;
    DWORD attributes;
    DWORD tag;
    DirEntry::Kind expected;
  } cases[] = {
      {"file", FILE_ATTRIBUTE_ARCHIVE, 0, DirEntry::Kind::File},
      {"folder", FILE_ATTRIBUTE_DIRECTORY, 0, DirEntry::Kind::Dir},
      {"junction", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_MOUNT_POINT,
       DirEntry::Kind::Link},
      {"folder link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK,
       DirEntry::Kind::Link},
      {"file link", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK, DirEntry::Kind::Link},
      {"link without a tag (Wine)", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0, DirEntry::Kind::Link},
      {"cloud placeholder folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0x9000601A,
       DirEntry::Kind::Dir},
      {"deduplicated file", FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP, DirEntry::Kind::File},
      {"device", FILE_ATTRIBUTE_DEVICE, 0, DirEntry::Kind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_kind(c.attributes, c.tag), c.expected) << c.name;
}

// A junction and a symbolic link to a folder are Links and are not opened
// as a child; opening one from outside follows it. Wine 8 creates neither
// (mklink /J fails, CreateSymbolicLinkW reports success and makes nothing):
// there this case says so and is skipped; the table above covers the rule.
TEST(WindowsFiles, JunctionsAndLinksAreNotFollowed) {
  test::TempDir dir;
  fs::create_directory(dir / "ziel");
  test::write_text(dir / "ziel" / "ludorin.toml", "x");
  // mklink is built into cmd and is no program of its own, hence the shell. The quotes keep a
  // temporary folder with spaces in its path in one piece.
  const std::wstring command = L"cmd /c mklink /J \"" + (dir / "junction").wstring() + L"\" \"" +
                               (dir / "ziel").wstring() + L"\" >NUL 2>NUL";
  _wsystem(command.c_str());
  ::CreateSymbolicLinkW((dir / "link").c_str(), (dir / "ziel").c_str(),
                        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // Neither call's result is looked at, what exists afterwards decides. GetFileAttributesW reports
  // on the link itself, not on its target. The names are tried in alphabetical order, so the list
  // matches the sorted one from names() below, also when just one of the two was made.
  std::vector<std::string> made;
  for (const char* name : {"junction", "link"})
    if (::GetFileAttributesW((dir / name).c_str()) != INVALID_FILE_ATTRIBUTES) made.push_back(name);
  if (made.empty()) GTEST_SKIP() << "this system creates neither junctions nor symbolic links";

  auto handle = DirHandle::open(dir.path());
  ASSERT_TRUE(handle);
  auto entries = handle->entries();
  ASSERT_TRUE(entries);
  EXPECT_EQ(names(*entries, DirEntry::Kind::Link), made);
  EXPECT_EQ(names(*entries, DirEntry::Kind::Dir), (std::vector<std::string>{"ziel"}));
  for (const auto& name : made) {
    EXPECT_FALSE(handle->open_child(name)) << name;
    EXPECT_TRUE(DirHandle::open(dir / name)) << name;
  }
}

// Opening NUL succeeds on Windows and reads as empty, so a reader that relied on a successful open
// would take the device for an empty file.
TEST(WindowsFiles, ReadersTakeOnlyFiles) {
  test::TempDir dir;
  fs::create_directory(dir / "ordner");
  test::write_text(dir / "datei", "0123456789");
  for (const fs::path& not_a_file : {dir / "ordner", fs::path("NUL"), fs::path("\\\\.\\pipe\\ludorin-none")}) {
    EXPECT_FALSE(read_regular_file(not_a_file, 100)) << not_a_file;
    EXPECT_FALSE(InputFile::open(not_a_file)) << not_a_file;
  }
  // The limit cuts without an error: of ten bytes the first four come back.
  EXPECT_EQ(read_regular_file(dir / "datei", 4), "0123");
  auto input = InputFile::open(dir / "datei");
  ASSERT_TRUE(input);
  // From offset 7 three of the ten bytes are left, so a read into eight bytes returns 3. The next
  // one returns 0, which marks the end and is no error.
  ASSERT_TRUE(input->seek(7));
  char buffer[8];
  EXPECT_EQ(input->read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string_view(buffer, 3), "789");
  EXPECT_EQ(input->read(buffer, sizeof buffer), 0u);
}

// After linking, "ziel" and "objekt" are two names for the same data. Copying onto "ziel" has to
// give that name a new file; writing into the existing one would change "objekt" too.
TEST(WindowsFiles, LinkOrCopyAndCopyNeverWriteThroughALink) {
  test::TempDir dir;
  test::write_text(dir / "objekt", "Objekt");
  test::write_text(dir / "neu", "neuer Inhalt");
  auto linked = link_or_copy(dir / "objekt", dir / "ziel");
  ASSERT_TRUE(linked) << linked.error().text();
  // This expects the temporary folder to lie on a file system with hard links; on others the
  // result would not be Linked.
  EXPECT_EQ(*linked, Placed::Linked);
  ASSERT_TRUE(copy_file_fast(dir / "neu", dir / "ziel"));
  EXPECT_EQ(test::read_text(dir / "ziel"), "neuer Inhalt");
  EXPECT_EQ(test::read_text(dir / "objekt"), "Objekt");
  EXPECT_FALSE(copy_file_fast(dir / "fehlt", dir / "kopie"));
  EXPECT_TRUE(make_executable(dir / "ziel"));
  EXPECT_FALSE(make_executable(dir / "fehlt"));
  EXPECT_TRUE(flush_file_data(dir / "ziel"));
}

// The result has two levels. The outer one fails on an error, the inner one is empty when somebody
// else holds the lock, which is no error. Both handles belong to one process, so the lock must
// bind to the handle and not to the process.
TEST(WindowsFiles, ALockIsHeldAgainstASecondHandle) {
  test::TempDir dir;
  auto first = FileLock::try_lock(dir / "lock");
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(*first);
  auto second = FileLock::try_lock(dir / "lock");
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_FALSE(*second);
  // Releasing the first lock is enough for the third attempt, although the refused second result
  // is still in scope.
  first->reset();
  auto third = FileLock::try_lock(dir / "lock");
  ASSERT_TRUE(third && *third);
}

}  // namespace
}  // namespace ludorin::platform

#include "platform/dir_walk.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/dir_entry_kind.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;
using Kind = DirEntry::Kind;
using test::TempDir;
using test::write_text;

// One of each kind of node, links included.
void make_nodes(const TempDir& dir) {
  fs::create_directory(dir / "folder");
  write_text(dir / "file", "inhalt");
  fs::create_directory_symlink(dir / "folder", dir / "link-to-folder");
  fs::create_symlink(dir / "file", dir / "link-to-file");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
}

// File systems that leave the type out of the listing (DT_UNKNOWN) get the
// kind from a lookup that must not follow links.
TEST(DirEntryKind, UnknownTypeIsLookedUpWithoutFollowingLinks) {
  TempDir dir;
  make_nodes(dir);
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::pair<const char*, Kind> cases[] = {
      {"folder", Kind::Dir},   {"file", Kind::File},     {"link-to-folder", Kind::Link},
      {"link-to-file", Kind::Link}, {"dangling", Kind::Link}, {"pipe", Kind::Other},
      {"gone", Kind::Other},
  };
  for (auto [name, kind] : cases) EXPECT_EQ(entry_kind(fd, name, DT_UNKNOWN), kind) << name;
  // A reported type is taken as it is, without a lookup.
  EXPECT_EQ(entry_kind(fd, "gone", DT_DIR), Kind::Dir);
  EXPECT_EQ(entry_kind(fd, "gone", DT_FIFO), Kind::Other);
  ::close(fd);
}

TEST(DirHandle, EntriesTellLinksApart) {
  TempDir dir;
  make_nodes(dir);
  auto handle = DirHandle::open(dir.path());
  ASSERT_TRUE(handle) << handle.error().text();
  auto entries = handle->entries();
  ASSERT_TRUE(entries);
  std::vector<std::pair<std::string, Kind>> seen;
  for (const auto& e : *entries) seen.emplace_back(e.name, e.kind);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, Kind>>{{"dangling", Kind::Link},
                                                              {"file", Kind::File},
                                                              {"folder", Kind::Dir},
                                                              {"link-to-file", Kind::Link},
                                                              {"link-to-folder", Kind::Link},
                                                              {"pipe", Kind::Other}}));
}

TEST(DirHandle, OpeningFollowsLinksOnlyFromOutside) {
  TempDir dir;
  make_nodes(dir);
  write_text(dir / "folder" / "inner", "x");
  // A link given as the starting folder is followed ...
  auto through_link = DirHandle::open(dir / "link-to-folder");
  ASSERT_TRUE(through_link);
  EXPECT_TRUE(through_link->leads_to_file("inner"));
  // ... but a link met inside a folder is not.
  auto handle = DirHandle::open(dir.path());
  ASSERT_TRUE(handle);
  EXPECT_TRUE(handle->open_child("folder"));
  EXPECT_FALSE(handle->open_child("link-to-folder"));
  EXPECT_FALSE(handle->open_child("file"));
  EXPECT_FALSE(handle->open_child("gone"));
  EXPECT_FALSE(DirHandle::open(dir / "file"));
}

TEST(DirHandle, FilesAreReadThroughLinksAndNothingElseIs) {
  TempDir dir;
  make_nodes(dir);
  auto handle = DirHandle::open(dir.path());
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->read_file_at("file").value_or("?"), "inhalt");
  EXPECT_EQ(handle->read_file_at("link-to-file").value_or("?"), "inhalt");
  EXPECT_TRUE(handle->leads_to_file("link-to-file"));
  // A pipe must neither block the reader nor count as a file.
  for (const char* name : {"folder", "pipe", "dangling", "gone", "file/below"}) {
    EXPECT_FALSE(handle->read_file_at(name)) << name;
    EXPECT_FALSE(handle->leads_to_file(name)) << name;
  }
  write_text(dir / "folder" / "deeper", "tief");
  EXPECT_EQ(handle->read_file_at("link-to-folder/deeper").value_or("?"), "tief");
}

}  // namespace
}  // namespace ludorin::platform

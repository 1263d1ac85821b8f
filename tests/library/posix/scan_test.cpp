// What a scan meets only on POSIX systems: symbolic links, FIFOs, devices
// and names that are not UTF-8.
#include "library/scan.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/config.h"
#include "library/scan_helpers.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ids;
using test::project;
using test::scan;
using test::TempDir;
using test::write_text;

TEST(ScanFolder, LinksToFoldersAreNotFollowed) {
  TempDir dir;
  TempDir elsewhere;
  project(elsewhere / "proj", "linked");
  fs::create_directory_symlink(elsewhere / "proj", dir / "link-to-project");
  fs::create_directory_symlink(elsewhere.path(), dir / "link-to-parent");
  EXPECT_TRUE(scan(dir.path(), 3).empty());
  // A link to a manifest file counts: links are followed to the file.
  TempDir linked_file;
  fs::create_symlink(elsewhere / "proj" / "ludorin.toml", linked_file / "ludorin.toml");
  EXPECT_EQ(ids(scan(linked_file.path(), 0)), std::vector<std::string>{"linked"});
}

TEST(ScanFolder, PathsAreTheListedNamesBelowTheFolderAsGiven) {
  TempDir dir;
  const std::string raw_name = "ordner-\xff";  // not UTF-8: kept as the system gives it
  project(dir / "a" / raw_name / "c", "deep");
  const fs::path given = dir.path().string() + "/";
  const auto found = scan(given, 3);
  ASSERT_EQ(ids(found), std::vector<std::string>{"deep"});
  EXPECT_EQ(found[0].dir.native(), given.native() + "a/" + raw_name + "/c");
  EXPECT_EQ(found[0].manifest->native(), given.native() + "a/" + raw_name + "/c/ludorin.toml");
}

TEST(ScanFolder, PipeNamedLikeTheManifestIsNoProject) {
  TempDir dir;
  fs::create_directories(dir / "p");
  ASSERT_EQ(::mkfifo((dir / "p" / "ludorin.toml").c_str(), 0600), 0);
  project(dir / "p" / "inner", "inner");
  // Neither read (which would block) nor a stop for the descent.
  EXPECT_EQ(ids(scan(dir.path(), 2)), std::vector<std::string>{"inner"});
}

TEST(IsWindowsProgram, OnlyRegularFilesAreReadTheRestGoesByName) {
  // Reading a FIFO without a writer would block the scan for ever.
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.exe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe.bin", dir / "link-to-pipe.exe");
  fs::create_symlink("/dev/zero", dir / "zero.exe");
  write_text(dir / "target.bin", "MZ");
  fs::create_symlink(dir / "target.bin", dir / "link.sh");  // links are followed to a regular file
  const std::pair<const char*, bool> cases[] = {
      {"pipe.exe", true}, {"pipe.bin", false}, {"link-to-pipe.exe", true}, {"zero.exe", true}, {"link.sh", true},
  };
  for (auto [name, windows] : cases) EXPECT_EQ(is_windows_program(dir / name), windows) << name;

  Config config;
  config.install_dir = dir / "games";
  config.manual_entries = {{"rohr", "Rohr", dir / "pipe.bin", {}, true}};
  const auto library = scan_library(config);
  ASSERT_EQ(library.size(), 1u);
  EXPECT_TRUE(library[0].linux.has_value());
}

}  // namespace
}  // namespace ludorin

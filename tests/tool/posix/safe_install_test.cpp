// ludorin-tool install with links and pipes planted where it keeps its
// downloads, and links inside the installed version.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "server/sha256.h"
#include "tool/safe_install_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::SafeInstallTest;

class PlantedEntries : public SafeInstallTest {
 protected:
  // Version 2 changes the level, so its object is fetched.
  std::string publish_new_level() {
    const std::string level(200'000, 'y');
    test::write_text(build() / "daten" / "level.dat", level);
    publish("2");
    return sha256_hex(level);
  }
  void expect_version_2_installed() {
    EXPECT_EQ(installed_version(), "2");
    EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(200'000, 'y'));
    EXPECT_EQ(test::read_text(target() / "spielstand.sav"), "mein Stand");
  }
};

TEST_F(PlantedEntries, LinkAtThePartialFileIsRemovedNotWrittenThrough) {
  const std::string digest = publish_new_level();
  fs::create_directories(downloads() / "demo");
  fs::create_symlink(outside() / "wichtig.txt", downloads() / "demo" / (digest + ".part"));
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  expect_version_2_installed();
  expect_outside_unchanged();
}

TEST_F(PlantedEntries, LinkAtTheObjectNameDoesNotCountAsTheObject) {
  const std::string digest = publish_new_level();
  fs::create_directories(downloads() / "demo");
  fs::create_symlink(outside() / "wichtig.txt", downloads() / "demo" / digest);
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  expect_version_2_installed();
  expect_outside_unchanged();
}

TEST_F(PlantedEntries, PipeAtThePartialFileNeitherBlocksNorStays) {
  const std::string digest = publish_new_level();
  fs::create_directories(downloads() / "demo");
  ASSERT_EQ(::mkfifo((downloads() / "demo" / (digest + ".part")).c_str(), 0600), 0);
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  expect_version_2_installed();
  expect_outside_unchanged();
}

TEST_F(PlantedEntries, LinkedJobFolderIsReplacedByARealOne) {
  publish_new_level();
  fs::create_directories(downloads());
  fs::create_directory_symlink(outside() / "leer", downloads() / "demo");
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  expect_version_2_installed();
  // Neither objects nor the lock went where the link pointed.
  EXPECT_TRUE(fs::is_empty(outside() / "leer"));
  expect_outside_unchanged();
}

// A release file of the current version replaced by a link to a file
// elsewhere: the new version gets the release's content, never the link's.
TEST_F(PlantedEntries, LinkInsideTheCurrentVersionIsNotCarriedOver) {
  fs::remove(target() / "daten" / "level.dat");
  fs::create_symlink(outside() / "wichtig.txt", target() / "daten" / "level.dat");
  test::write_text(build() / "bin" / "spiel", "#!/bin/sh\necho 2\n");
  publish("2");
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(installed_version(), "2");
  EXPECT_FALSE(fs::is_symlink(target() / "daten" / "level.dat"));
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
  expect_outside_unchanged();
}

}  // namespace
}  // namespace ludorin

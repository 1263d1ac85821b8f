// Hard links into the object store and file modes.
#include "install/install_release.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "install/install_release_fixture.h"
#include "server/sha256.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::InstallReleaseTest;
using test::read_text;
using test::write_text;

struct stat stat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST_F(InstallReleaseTest, FirstUseOfAnObjectIsALinkAndASecondPathAnIndependentCopy) {
  const std::string bytes(100000, 'x');
  put_object(bytes);
  put_object("r");
  auto done = install_release(request("1", {{"bin/run", "r"}, {"a.pak", bytes}, {"b/a-kopie.pak", bytes}}), job());
  ASSERT_TRUE(done) << done.error().text();

  const struct stat object = stat_of(job() / sha256_hex(bytes));
  const struct stat first = stat_of(current() / "a.pak");
  const struct stat second = stat_of(current() / "b" / "a-kopie.pak");
  EXPECT_EQ(first.st_ino, object.st_ino);
  EXPECT_NE(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_nlink, 1u);

  write_text(current() / "b" / "a-kopie.pak", "geändert");
  EXPECT_EQ(read_text(current() / "a.pak"), bytes);
  clear_job();  // as the worker does after the install
  EXPECT_EQ(read_text(current() / "a.pak"), bytes);
  EXPECT_EQ(stat_of(current() / "a.pak").st_nlink, 1u);
}

TEST_F(InstallReleaseTest, FilesCopiedFromTheCurrentVersionKeepTheirModes) {
  install_with_objects("1", {{"bin/run", "#!/bin/sh\n"}, {"data/x", "1"}});
  ASSERT_EQ(::chmod((current() / "bin" / "run").c_str(), 0775), 0);  // beyond the usual umask
  write_text(current() / "tools" / "eigenes.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((current() / "tools" / "eigenes.sh").c_str(), 0700), 0);

  put_object("2");
  auto done = install_release(request("2", {{"bin/run", "#!/bin/sh\n"}, {"data/x", "2"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(stat_of(current() / "bin" / "run").st_mode & 0777, 0775u);
  EXPECT_EQ(stat_of(current() / "tools" / "eigenes.sh").st_mode & 0777, 0700u);
}

// Objects arrive as plain data; the program of a Linux build must still run,
// and nothing else gains the bit.
TEST_F(InstallReleaseTest, TheLinuxProgramFileBecomesExecutable) {
  ::umask(022);
  install_with_objects("1", {{"bin/run", "#!/bin/sh\nexit 0\n"}, {"data/x", "1"}});
  EXPECT_EQ(stat_of(current() / "bin" / "run").st_mode & 0777, 0755u);
  EXPECT_EQ(stat_of(current() / "data" / "x").st_mode & 0777, 0644u);
  EXPECT_EQ(::access((current() / "bin" / "run").c_str(), X_OK), 0);

  // A Windows build runs through a runner and keeps the modes it came with.
  put_object("MZ");
  auto done = install_release(request("2", {{"Spiel.exe", "MZ"}}, "Spiel.exe", "windows"), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(stat_of(current() / "Spiel.exe").st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace ludorin

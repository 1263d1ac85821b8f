/*
 * Checks the search for a runner on a PATH with Linux rules, first on a given path with symbolic
 * links and then on this process's own PATH.
 */
#include "launch/runners.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using platform::Os;
using test::ScopedEnv;
using test::TempDir;
using test::write_text;

TEST(FindOnPathPosix, LinkToAFileCountsADanglingOneDoesNot) {
  TempDir dir;
  fs::create_directories(dir / "b");
  // The dangling link sits in the folder searched first, so finding the other one proves that the
  // search goes on past it.
  fs::create_symlink(dir / "nowhere", dir / "b" / "wine");
  write_text(dir / "real" / "wine-binary", "");
  fs::create_directories(dir / "c");
  fs::create_symlink(dir / "real" / "wine-binary", dir / "c" / "wine");
  const std::string path = (dir / "b").string() + ":" + (dir / "c").string();
  EXPECT_EQ(find_on_path("wine", path, Os::Linux), dir / "c" / "wine");  // the link itself, not its target
  EXPECT_EQ(find_on_path("wine", (dir / "b").string(), Os::Linux), std::nullopt);
}

TEST(FindOnPathPosix, ReadsThisProcessPath) {
  TempDir dir;
  write_text(dir / "umu-run", "");
  {
    // The change to PATH lasts until the end of this block, so the unset case below starts from
    // the original value.
    ScopedEnv path("PATH", dir.path().c_str());
    EXPECT_EQ(find_on_path("umu-run"), dir / "umu-run");
  }
  // A null value removes the variable, which must read as nothing found, not as an error.
  ScopedEnv unset("PATH", nullptr);
  EXPECT_EQ(find_on_path("umu-run"), std::nullopt);
}

}  // namespace
}  // namespace ludorin

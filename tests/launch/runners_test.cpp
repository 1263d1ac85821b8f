#include "launch/runners.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;
using test::write_text;

// Runs the test body in `dir` as the current directory.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST(FindOnPath, FirstRegularFileWinsFoldersAndDanglingLinksDoNot) {
  TempDir dir;
  fs::create_directories(dir / "a" / "wine");  // a folder of that name
  fs::create_directories(dir / "b");
  fs::create_symlink(dir / "nowhere", dir / "b" / "wine");  // dangling link
  write_text(dir / "real" / "wine-binary", "");
  fs::create_directories(dir / "c");
  fs::create_symlink(dir / "real" / "wine-binary", dir / "c" / "wine");
  write_text(dir / "d" / "wine", "");
  const std::string path = (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string() +
                           ":" + (dir / "d").string();
  EXPECT_EQ(find_on_path("wine", path), dir / "c" / "wine");  // the link itself, not its target
  EXPECT_EQ(find_on_path("wine", (dir / "d").string()), dir / "d" / "wine");
  EXPECT_EQ(find_on_path("wine", (dir / "a").string()), std::nullopt);
  // No extension is added and execute permission is not asked for.
  EXPECT_EQ(find_on_path("win", path), std::nullopt);
  EXPECT_EQ(find_on_path("wine", std::nullopt), std::nullopt);
}

TEST(FindOnPath, EmptyElementMeansTheCurrentDirectory) {
  TempDir dir;
  write_text(dir / "here" / "wine", "");
  fs::create_directories(dir / "empty");
  ScopedCwd cwd(dir / "here");
  for (const std::string& path : std::vector<std::string>{"", ":", (dir / "empty").string() + ":", ":" + (dir / "empty").string(),
                                 (dir / "empty").string() + "::" + (dir / "empty").string()}) {
    auto found = find_on_path("wine", path);
    ASSERT_TRUE(found) << "PATH=" << path;
    EXPECT_EQ(*found, fs::path("wine")) << "PATH=" << path;
  }
  EXPECT_EQ(find_on_path("wine", (dir / "empty").string()), std::nullopt);
}

TEST(FindOnPath, ReadsThisProcessPath) {
  TempDir dir;
  write_text(dir / "umu-run", "");
  {
    ScopedEnv path("PATH", dir.path().c_str());
    EXPECT_EQ(find_on_path("umu-run"), dir / "umu-run");
  }
  ScopedEnv unset("PATH", nullptr);
  EXPECT_EQ(find_on_path("umu-run"), std::nullopt);
}

TEST(FindRunners, BothLookedUp) {
  TempDir dir;
  write_text(dir / "one" / "umu-run", "");
  write_text(dir / "two" / "wine", "");
  const std::string path = (dir / "one").string() + ":" + (dir / "two").string();
  EXPECT_EQ(find_runners(path), (RunnerAvailability{dir / "one" / "umu-run", dir / "two" / "wine"}));
  EXPECT_EQ(find_runners((dir / "two").string()), (RunnerAvailability{std::nullopt, dir / "two" / "wine"}));
  EXPECT_EQ(find_runners(std::nullopt), RunnerAvailability{});
}

TEST(RunnerAvailability, ComputedOnceAndKept) {
  TempDir dir;
  const RunnerAvailability first = runner_availability();
  // A runner appearing later is not noticed until the program restarts.
  write_text(dir / "umu-run", "");
  write_text(dir / "wine", "");
  ScopedEnv path("PATH", dir.path().c_str());
  EXPECT_EQ(runner_availability(), first);
  EXPECT_EQ(&runner_availability(), &runner_availability());
}

}  // namespace
}  // namespace ludorin

// The data directory from the XDG variables and HOME.
#include "core/paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

struct DataDirCase {
  const char* xdg_data_home;  // nullptr: unset
  const char* home;
  fs::path expected;
};

TEST(DataDir, FollowsTheUserDataFolder) {
  const DataDirCase cases[] = {
      {"/x/data", "/home/ada", "/x/data/ludorin"},
      {nullptr, "/home/ada", "/home/ada/.local/share/ludorin"},
      {"", "/home/ada", "/home/ada/.local/share/ludorin"},  // empty counts as unset
      {nullptr, nullptr, "./ludorin"},
      {"", "", "./ludorin"},
      {"/x/data", nullptr, "/x/data/ludorin"},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(data_dir(), c.expected) << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " "
                                      << (c.home ? c.home : "(unset)");
    const DataDir dir(data_dir());
    EXPECT_EQ(dir.config_path(), c.expected / "config.toml");
    EXPECT_EQ(dir.state_path(), c.expected / "state.json");
  }
}

// Nothing is cached: a changed environment shows at the next call. The
// program and the tool call it once, at startup.
TEST(DataDir, ComputedOnEveryCall) {
  ScopedEnv home("HOME", "/home/ada");
  ScopedEnv xdg("XDG_DATA_HOME", "/first");
  EXPECT_EQ(data_dir(), "/first/ludorin");
  ScopedEnv again("XDG_DATA_HOME", "/second");
  EXPECT_EQ(data_dir(), "/second/ludorin");
}

TEST(DataDir, IsNotCreated) {
  test::TempDir base;
  ScopedEnv xdg("XDG_DATA_HOME", base.path());
  EXPECT_EQ(data_dir(), base.path() / "ludorin");
  EXPECT_FALSE(fs::exists(data_dir()));
}

}  // namespace
}  // namespace ludorin

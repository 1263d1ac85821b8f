// An install folder that is a symbolic link (Wine cannot make one).
#include <gtest/gtest.h>

#include "install/previous_version.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

TEST(RemoveInstallation, DeletesALinkNotWhatItPointsTo) {
  test::TempDir dir, outside;
  test::write_text(outside / "fremd" / "version.txt", "F");
  test::write_text(dir / "spiel.old" / "version.txt", "B");
  fs::create_directory_symlink(outside / "fremd", dir / "spiel");
  ASSERT_TRUE(remove_installation(dir.path(), "spiel"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "spiel")));
  EXPECT_FALSE(fs::exists(dir / "spiel.old"));
  EXPECT_EQ(test::read_text(outside / "fremd" / "version.txt"), "F");
}

}  // namespace
}  // namespace ludorin

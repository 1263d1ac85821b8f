#include <gtest/gtest.h>

#include "core/config.h"
#include "core/paths.h"
#include "platform/user_folders.h"

namespace ludorin {
namespace {

// Games are large and belong to this machine: with the standard data
// directory in the roaming profile they install below the local
// application-data folder, which log-offs do not copy to the network. A data
// directory named elsewhere keeps "games" inside it.
TEST(DefaultInstallDir, StandardDataDirectoryInstallsIntoTheLocalFolder) {
  const auto local = platform::user_local_data_folder();
  const auto roaming = platform::user_data_folder();
  ASSERT_TRUE(local && roaming);
  ASSERT_NE(*local, *roaming);
  EXPECT_EQ(default_config(data_dir()).install_dir, *local / "ludorin" / "games");
  EXPECT_EQ(default_config(*roaming / "anders").install_dir, *roaming / "anders" / "games");
}

}  // namespace
}  // namespace ludorin

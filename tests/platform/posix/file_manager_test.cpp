/*
 * Runs the request from show_folder_request against a small xdg-open script that records its
 * arguments, and compares that record with the folder.
 */
#include "platform/file_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

using test::TempDir;

// The folder reaches the xdg-open found on PATH as its one argument.
TEST(ShowFolderPosix, StartsXdgOpenFromPathWithTheFolder) {
  TempDir dir;
  // printf repeats its format for each value, so the file holds the argument count and then the
  // arguments, each followed by a bar. A path split at its spaces would begin with 3 instead of 1.
  test::write_text(dir / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$OUT\"\n");
  ASSERT_EQ(::chmod((dir / "bin" / "xdg-open").c_str(), 0755), 0);
  test::ScopedEnv path("PATH", (dir / "bin").c_str());
  test::ScopedEnv out("OUT", (dir / "args").c_str());

  const auto folder = dir / "Spiele mit Leerzeichen" / "-x";
  auto process = platform::start_process(platform::show_folder_request(folder));
  ASSERT_TRUE(process) << process.error().text();
  auto status = platform::wait_for_process(*process);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(test::read_text(dir / "args"), "1|" + folder.string() + "|");
}

}  // namespace
}  // namespace ludorin

#include "platform/flush_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/os_texts.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

// Every file is tried; the error is that of the first failing one in the
// list, whichever thread met it first.
TEST(FlushFiles, FlushesEveryFileAndReportsTheFirstFailureInTheList) {
  test::TempDir dir;
  std::vector<fs::path> files;
  for (int i = 0; i < 9; ++i) {
    files.push_back(dir / ("datei-" + std::to_string(i)));
    test::write_text(files.back(), std::string(1000, 'a'));
  }
  EXPECT_TRUE(flush_files(files));
  EXPECT_TRUE(flush_files({}));
  EXPECT_TRUE(flush_folders({dir.path()}));

  files.insert(files.begin() + 5, dir / "fehlt-1");
  files.push_back(dir / "fehlt-2" / "x");
  const Status flushed = flush_files(files);
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().text(), test::missing_file_text());
}

}  // namespace
}  // namespace ludorin::platform

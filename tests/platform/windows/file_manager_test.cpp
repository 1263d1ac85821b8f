#include "platform/file_manager.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

namespace fs = std::filesystem;

// Explorer is named with its full path, because the process start searches
// no path, and the folder goes over as UTF-8 like every argument.
TEST(ShowFolderWindows, ExplorerFromTheWindowsFolder) {
  const auto request = platform::show_folder_request(fs::path(u8"C:\\Spiele\\Grüße"));
  EXPECT_EQ(request.program.filename(), fs::path(L"explorer.exe"));
  EXPECT_TRUE(request.program.is_absolute()) << request.program.string();
  EXPECT_TRUE(fs::is_regular_file(request.program)) << request.program.string();
  EXPECT_EQ(request.args, (std::vector<std::string>{"C:\\Spiele\\Gr\xc3\xbc\xc3\x9f" "e"}));
  EXPECT_TRUE(request.env.empty());
}

}  // namespace
}  // namespace ludorin

// Folder servers meet files that are no regular files: FIFOs, devices and
// links to them exist on POSIX systems.
#include "server/server_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

TEST(FetchServerFile, FolderServersReadOnlyRegularFiles) {
  // Each of these once hung the fetch (a FIFO without a writer) or read
  // until memory ran out (a device that never ends).
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "catalog.json").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "fifo-link");
  std::filesystem::create_symlink(dir / "catalog.json", dir / "fifo-link" / "latest.json");
  std::filesystem::create_directories(dir / "zero");
  std::filesystem::create_symlink("/dev/zero", dir / "zero" / "latest.json");
  std::filesystem::create_directories(dir / "folder" / "latest.json");
  const ServerAddress server = parse_server_address(dir.path().string());
  const std::pair<const char*, const char*> cases[] = {
      {"catalog.json", "not a regular file (fifo)"},
      {"fifo-link/latest.json", "not a regular file (fifo)"},
      {"zero/latest.json", "not a regular file (character device)"},
      {"folder/latest.json", "Is a directory (os error 21)"},
  };
  for (auto [name, cause] : cases) {
    SCOPED_TRACE(name);
    auto bytes = fetch_server_file(server, name);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().chain(),
              (std::vector<std::string>{(dir / name).string() + " nicht lesbar", cause}));
  }
}

}  // namespace
}  // namespace ludorin

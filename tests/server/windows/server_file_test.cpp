#include "server/server_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder server given as a Windows path, with either separator and with
// or without a trailing one, reads the file below it.
TEST(FetchServerFileWindows, FolderGivenAsAWindowsPath) {
  test::TempDir dir;
  test::write_text(dir / "stern" / "latest.json", "{}");
  const std::string native = text_of(dir.path());
  const std::u8string generic = dir.path().generic_u8string();
  const std::string forward(generic.begin(), generic.end());
  for (const std::string& folder : {native, native + "\\", " " + forward + " ", forward + "/"}) {
    SCOPED_TRACE(folder);
    const ServerAddress server = parse_server_address(folder);
    ASSERT_EQ(server.kind, ServerAddress::Kind::Folder);
    auto bytes = fetch_server_file(server, "stern/latest.json");
    ASSERT_TRUE(bytes) << bytes.error().text();
    EXPECT_EQ(*bytes, "{}");
  }
}

// The path in the message is the server text joined with the name by the
// Windows rules: a backslash between them unless the text ends in a
// separator, and the name's own parts joined with backslashes.
TEST(FetchServerFileWindows, MissingFilesNameTheJoinedWindowsPath) {
  const struct {
    const char* server;
    const char* name;
    const char* shown;
  } cases[] = {
      {"HTTPS://games.example.org", "catalog.json", "HTTPS://games.example.org\\catalog.json"},
      {"C:\\ludorin-fehlt\\server", "stern/latest.json", "C:\\ludorin-fehlt\\server\\stern\\latest.json"},
      {"C:\\ludorin-fehlt\\", "catalog.json", "C:\\ludorin-fehlt\\catalog.json"},
      {"C:/ludorin-fehlt/x", "/stern//./latest.json.sig", "C:/ludorin-fehlt/x\\stern\\latest.json.sig"},
      {"C:/ludorin-fehlt/", "catalog.json", "C:/ludorin-fehlt/catalog.json"},
      {"\\\\localhost\\ludorin-fehlt\\ordner", "stern/latest.json",
       "\\\\localhost\\ludorin-fehlt\\ordner\\stern\\latest.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    auto bytes = fetch_server_file(parse_server_address(c.server), c.name);
    ASSERT_FALSE(bytes);
    ASSERT_EQ(bytes.error().chain().size(), 2u);  // with the system's reason
    EXPECT_EQ(bytes.error().chain()[0], std::string(c.shown) + " nicht lesbar");
  }
}

}  // namespace
}  // namespace ludorin

/*
 * Runs parse_server_address over a table of typed texts and checks whether each becomes an HTTP
 * base URL or a folder. The text is trimmed first, then its prefix decides the kind, and only the
 * HTTP form loses its trailing slashes.
 */
#include "server/server_address.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

struct AddressCase {
  const char* text;
  ServerAddress::Kind kind;
  // Compared with base_url for Http and with folder for Folder.
  const char* value;  // base URL or folder
};

TEST(ParseServerAddress, KindAndValueFollowTheExactPrefix) {
  using K = ServerAddress::Kind;
  const AddressCase cases[] = {
      {"https://games.example.org", K::Http, "https://games.example.org"},
      {"  https://games.example.org///\n", K::Http, "https://games.example.org"},
      {"http://host/path/", K::Http, "http://host/path"},
      {"\u3000\u00a0http://host\u2028", K::Http, "http://host"},  // Unicode white space
      {"http://", K::Http, "http:"},
      {"https://", K::Http, "https:"},
      {"http:/", K::Folder, "http:/"},
      {"HTTPS://games.example.org", K::Folder, "HTTPS://games.example.org"},
      {"Http://host", K::Folder, "Http://host"},
      {" /srv/games/ ", K::Folder, "/srv/games/"},
      {"\\\\nas\\spiele", K::Folder, "\\\\nas\\spiele"},
      {"D:\\Spiele\\", K::Folder, "D:\\Spiele\\"},
      // Windows paths are folders: a drive letter is no URL scheme.
      {"C:\\Spiele\\server", K::Folder, "C:\\Spiele\\server"},
      {" C:/x ", K::Folder, "C:/x"},
      {"c:x", K::Folder, "c:x"},
      {"\\\\server\\share\\folder\\", K::Folder, "\\\\server\\share\\folder\\"},
      {"//server/share/folder", K::Folder, "//server/share/folder"},
      {"file:///C:/Spiele", K::Folder, "file:///C:/Spiele"},
      {"", K::Folder, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ServerAddress a = parse_server_address(c.text);
    EXPECT_EQ(a.kind, c.kind);
    if (c.kind == K::Http) EXPECT_EQ(a.base_url, c.value);
    else EXPECT_EQ(a.folder.string(), c.value);
  }
}

}  // namespace
}  // namespace ludorin

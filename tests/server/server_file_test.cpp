/*
 * Reads files through fetch_server_file from a folder and from a local HTTP server, with addresses
 * that come out of parse_server_address. The two kinds treat the name differently: for a folder it
 * must pass the safe path rules, for HTTP it is appended as it stands. Failures carry a chain of
 * messages, outermost first.
 */
#include "server/server_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/local_http_server.h"
#include "support/os_texts.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

TEST(FetchServerFile, ReadsFromAFolder) {
  test::TempDir dir;
  test::write_text(dir / "demo" / "latest.json", "{}");
  // The leading slash must not make the name absolute, since joining an absolute path would
  // replace the folder. The name is reduced to demo/latest.json first.
  auto bytes = fetch_server_file(parse_server_address(" " + dir.path().string() + "/ "), "/demo//./latest.json");
  ASSERT_TRUE(bytes) << bytes.error().text();
  EXPECT_EQ(*bytes, "{}");
}

TEST(FetchServerFile, FolderErrors) {
  test::TempDir dir;
  const ServerAddress server = parse_server_address(dir.path().string());

  auto missing = fetch_server_file(server, "catalog.json");
  ASSERT_FALSE(missing);
  // The first link names the file, the second is the system's own reason. Path refusals below have
  // no system reason.
  ASSERT_EQ(missing.error().chain().size(), 2u);
  EXPECT_EQ(missing.error().chain()[0], (dir / "catalog.json").string() + " nicht lesbar");
  EXPECT_EQ(missing.error().chain()[1], test::missing_file_text());

  auto climbing = fetch_server_file(server, "../secret/latest.json");
  ASSERT_FALSE(climbing);
  EXPECT_EQ(climbing.error().text(), "Unsicherer Pfad im Release: ../secret/latest.json");

  auto empty = fetch_server_file(server, "/./");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "Leerer Pfad im Release");

  // Capital letters make a folder, which then does not exist.
  auto capital = fetch_server_file(parse_server_address("HTTPS://example.org"), "catalog.json");
  ASSERT_FALSE(capital);
  EXPECT_EQ(capital.error().chain()[0], (fs::path("HTTPS://example.org") / "catalog.json").string() + " nicht lesbar");
}

TEST(FetchServerFile, FolderReadsStopAt64MiBLikeHttp) {
  test::TempDir dir;
  // The limit is 67,108,864 bytes. A longer file is cut there without an error, so the caller gets
  // a success holding the first 64 MiB.
  const std::size_t limit = std::size_t{64} * 1024 * 1024;
  for (std::size_t size : {limit, limit + 1, limit + 4096}) {
    SCOPED_TRACE(size);
    {
      // Sparse: costs no disk space.
      std::ofstream out(dir / "catalog.json", std::ios::binary | std::ios::trunc);
      // Seeking to size - 1 and writing one byte makes the file exactly size bytes long, with
      // zeros before the x. For limit the x is the last byte read; for limit + 1 it lies just past
      // the cut, so the last byte read is zero. Truncating on open matters, as an x left by the
      // first round would still be inside the limit.
      out.seekp(static_cast<std::streamoff>(size - 1));
      out.put('x');
    }
    auto bytes = fetch_server_file(parse_server_address(dir.path().string()), "catalog.json");
    ASSERT_TRUE(bytes) << bytes.error().text();
    EXPECT_EQ(bytes->size(), limit);
    EXPECT_EQ(bytes->back(), size == limit ? 'x' : '\0');
  }
}

TEST(FetchServerFile, HttpJoinsBaseAndNameUnchanged) {
  test::LocalHttpServer http;
  std::vector<std::string> paths;
  http.server().Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    // The raw request target is recorded, so the assertions below see the path as it was sent.
    paths.push_back(req.target);
    res.set_content("inhalt", "application/json");
  });
  http.start();

  // Blanks and all three trailing slashes go, and the join then puts a single slash before the
  // name.
  const ServerAddress server = parse_server_address("  " + http.base_url() + "/spiele///  ");
  auto catalog = fetch_server_file(server, "catalog.json");
  ASSERT_TRUE(catalog) << catalog.error().text();
  EXPECT_EQ(*catalog, "inhalt");
  // Not checked for HTTP: the server decides what "." and ".." mean, so
  // they reach it as written.
  auto climbing = fetch_server_file(server, "../x/./latest.json");
  ASSERT_TRUE(climbing) << climbing.error().text();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/spiele/catalog.json");
  EXPECT_EQ(paths[1], "/spiele/../x/./latest.json");
}

TEST(FetchServerFile, HttpWithoutAHostIsABadUriNotAHostNamedLikeTheFile) {
  // "http://" alone leaves the base "http:", and curl would otherwise read
  // "http:/catalog.json" as the host "catalog.json".
  auto catalog = fetch_server_file(parse_server_address("http://"), "catalog.json");
  ASSERT_FALSE(catalog);
  EXPECT_EQ(catalog.error().text(), "http:/catalog.json: bad uri: Unsupported number of slashes following scheme");
}

}  // namespace
}  // namespace ludorin

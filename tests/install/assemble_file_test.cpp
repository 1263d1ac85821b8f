// Installing updates of chunked files: the file is put together in staging
// from ranges of the current version and fetched chunks, and checked whole.
#include <gtest/gtest.h>

#include <fstream>

#include "install/install_release.h"
#include "install/installed_index.h"
#include "install/plan_install.h"
#include "install_release_fixture.h"
#include "support/chunked_content.h"

namespace ludorin {
namespace {

using test::chunked_entry;
using test::random_bytes;
using test::small_chunks;

const std::string kV1 = random_bytes(64 * 1024, 1);

std::string with_change(std::string bytes, std::size_t at, std::size_t length, std::uint64_t seed) {
  bytes.replace(at, length, random_bytes(length, seed));
  return bytes;
}

class ChunkedInstallTest : public test::InstallReleaseTest {
 protected:
  void SetUp() override {
    // Version 1 installed as an install leaves it: its index with the chunk lists.
    auto first = chunked_request("1", {{"data/karte.pak", kV1}, {"bin/run", "#!/bin/sh\n"}});
    for (const auto& [path, bytes] : std::vector<test::Content>{{"data/karte.pak", kV1}, {"bin/run", "#!/bin/sh\n"}})
      put_object(bytes);
    auto done = install_release(first, job());
    ASSERT_TRUE(done) << done.error().text();
    clear_job();
  }

  InstallRequest chunked_request(const std::string& version, const std::vector<test::Content>& files) {
    InstallRequest r = request(version, files);
    r.release.chunking = small_chunks();
    for (FileEntry& f : r.release.platforms["linux"].files)
      for (const test::Content& c : files)
        if (c.path == f.path && c.bytes.size() > 1000) f = chunked_entry(c.path, c.bytes, small_chunks());
    return r;
  }

  // Version 2 planned against what is installed, the fetch list's objects
  // put in the job folder as the transfer leaves them.
  InstallRequest planned_update(const std::vector<test::Content>& files) {
    const InstallRequest wanted = chunked_request("2", files);
    auto p = plan_install(install_dir(), wanted.server_text, wanted.release, true, platform::Os::Linux);
    EXPECT_TRUE(p) << p.error().text();
    for (const FileEntry& e : p->fetch_list) put_object(content_of(e.sha256, files));
    return *p;
  }

  // Whatever the fetch list names: a whole file or one of its chunks.
  static std::string content_of(const std::string& sha256, const std::vector<test::Content>& files) {
    for (const test::Content& c : files) {
      if (sha256_hex(c.bytes) == sha256) return c.bytes;
      for (const std::string& piece : test::cut_pieces(c.bytes, small_chunks()))
        if (sha256_hex(piece) == sha256) return piece;
    }
    ADD_FAILURE() << "no content for " << sha256;
    return {};
  }

  // A fetch as the worker's: the object into the job folder; each call noted.
  FetchObject fetcher(const std::vector<test::Content>& files) {
    return [this, files](const FileEntry& e) -> Status {
      fetched_.push_back(e);
      put_object(content_of(e.sha256, files));
      return {};
    };
  }

  // Overwrites bytes of the installed file, as a user or a crash might.
  void spoil_installed(std::size_t at, const std::string& bytes) {
    std::fstream f(current() / "data" / "karte.pak", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<FileEntry> fetched_;
};

TEST_F(ChunkedInstallTest, AnUpdateIsPutTogetherFromTheInstalledFileAndTheFetchedChunks) {
  const std::string v2 = with_change(kV1, 20'000, 2000, 3);
  const std::vector<test::Content> files{{"data/karte.pak", v2}, {"data/kopie.pak", v2}, {"bin/run", "#!/bin/sh\n"}};
  const InstallRequest p = planned_update(files);
  ASSERT_EQ(p.assemblies.size(), 1u);
  ASSERT_LT(p.fetch_bytes(), v2.size() / 2);

  auto done = install_release(p, job(), fetcher(files));
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_TRUE(fetched_.empty());
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{
                                 {"bin/run", "#!/bin/sh\n"}, {"data/karte.pak", v2}, {"data/kopie.pak", v2}}));
  EXPECT_EQ(test::read_text(old() / "data" / "karte.pak"), kV1);
  const auto index = read_installed_index(current());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->chunking, small_chunks());
  EXPECT_EQ(index->build.files.front().chunks, chunked_entry("data/karte.pak", v2, small_chunks()).chunks);
}

// The installed file changed after the plan: the chunks it no longer holds
// come from the server, the others still from the file.
TEST_F(ChunkedInstallTest, ARangeThatChangedAfterPlanningIsFetchedAsItsChunk) {
  const std::string v2 = with_change(kV1, 20'000, 2000, 3);
  const std::vector<test::Content> files{{"data/karte.pak", v2}, {"bin/run", "#!/bin/sh\n"}};
  const InstallRequest p = planned_update(files);
  ASSERT_EQ(p.assemblies.size(), 1u);
  const FileAssembly& assembly = p.assemblies.front();
  const FileEntry& entry = p.release.platforms.at("linux").files.front();
  const std::size_t last = assembly.local.size() - 1;
  ASSERT_TRUE(assembly.local[last]);
  spoil_installed(static_cast<std::size_t>(assembly.local[last]->offset), "verändert");

  // Without a way to fetch, the install says what is wrong and leaves the
  // current version alone.
  auto refused = install_release(p, job());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Kopieren von data/karte.pak: Inhalt passt nicht zur Prüfsumme des Releases");
  EXPECT_EQ(test::read_text(current() / ".ludorin" / "files.json").find("\"version\":\"1\""), 1u);

  auto done = install_release(p, job(), fetcher(files));
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(fetched_, std::vector<FileEntry>{chunk_entry(entry, last)});
  EXPECT_EQ(test::read_text(current() / "data" / "karte.pak"), v2);
}

// Chunks that each match but together are not the file the release names
// (a publisher's mistake) give way to the whole file.
TEST_F(ChunkedInstallTest, AChunkListThatMakesAnotherFileFallsBackToTheWholeFile) {
  const std::string v2 = with_change(kV1, 20'000, 2000, 3);
  const std::vector<test::Content> files{{"data/karte.pak", v2}, {"bin/run", "#!/bin/sh\n"}};
  InstallRequest p = planned_update(files);
  // The release claims another content for the same chunks.
  const std::string other = with_change(v2, 10, 10, 4);
  FileEntry& entry = p.release.platforms["linux"].files.front();
  entry.sha256 = sha256_hex(other);
  p.assemblies.front().sha256 = entry.sha256;
  const std::vector<test::Content> served{{"data/karte.pak", other}, {"bin/run", "#!/bin/sh\n"}};

  auto refused = install_release(p, job());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "Kopieren von data/karte.pak: Aus Teilen zusammengesetzt passt die Datei nicht zur Prüfsumme des Releases");

  auto done = install_release(p, job(), fetcher(served));
  ASSERT_TRUE(done) << done.error().text();
  ASSERT_EQ(fetched_.size(), 1u);
  EXPECT_EQ(fetched_.front().sha256, entry.sha256);
  EXPECT_EQ(test::read_text(current() / "data" / "karte.pak"), other);
}

TEST_F(ChunkedInstallTest, AMissingChunkObjectIsFetchedOrReported) {
  const std::string v2 = with_change(kV1, 20'000, 2000, 3);
  const std::vector<test::Content> files{{"data/karte.pak", v2}, {"bin/run", "#!/bin/sh\n"}};
  const InstallRequest p = planned_update(files);
  ASSERT_FALSE(p.fetch_list.empty());
  clear_job();

  auto refused = install_release(p, job());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Datei fehlt: data/karte.pak");

  auto done = install_release(p, job(), fetcher(files));
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(fetched_.size(), p.fetch_list.size());
  EXPECT_EQ(test::read_text(current() / "data" / "karte.pak"), v2);
}

}  // namespace
}  // namespace ludorin

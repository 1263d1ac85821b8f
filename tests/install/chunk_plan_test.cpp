// Planning updates of chunked files: which chunks the installed version
// holds, where, and what is left to fetch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "install/installed_index.h"
#include "install/plan_install.h"
#include "support/chunked_content.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::chunked_entry;
using test::random_bytes;
using test::small_chunks;

// `bytes` with `length` bytes from `at` replaced.
std::string changed(std::string bytes, std::size_t at, std::size_t length, std::uint64_t seed = 99) {
  bytes.replace(at, length, random_bytes(length, seed));
  return bytes;
}

std::string slice(const std::string& bytes, const LocalRange& range, std::uint64_t size) {
  return bytes.substr(static_cast<std::size_t>(range.offset), static_cast<std::size_t>(size));
}

class ChunkPlanTest : public ::testing::Test {
 protected:
  struct Installed {
    std::string path;
    std::string bytes;
    bool listed_chunks = true;  // the index holds its chunk list
  };
  // Version 1 of "demo" on disk, its index cut with `cut`.
  void install(const std::vector<Installed>& files, std::optional<ChunkParams> cut = small_chunks()) {
    PlatformBuild build{"bin/run", {}, {}};
    for (const Installed& f : files) {
      test::write_text(dir_ / "demo" / f.path, f.bytes);
      FileEntry entry = chunked_entry(f.path, f.bytes, cut.value_or(small_chunks()));
      if (!f.listed_chunks) entry.chunks.clear();
      build.files.push_back(std::move(entry));
    }
    ASSERT_TRUE(write_installed_index(dir_ / "demo", InstalledIndex{"1", "linux", build, cut}));
  }
  Release release(std::vector<FileEntry> files, std::optional<ChunkParams> chunking = small_chunks()) const {
    Release r;
    r.id = "demo";
    r.name = "Demo";
    r.version = "2";
    r.chunking = chunking;
    r.platforms["linux"] = PlatformBuild{"bin/run", {}, std::move(files)};
    return r;
  }
  InstallRequest plan(const Release& r) {
    auto p = plan_install(dir_.path(), "/srv", r, true, platform::Os::Linux);
    EXPECT_TRUE(p) << p.error().text();
    return p ? std::move(*p) : InstallRequest{};
  }

  // Every local range of the plan holds its chunk in the installed files,
  // and every other chunk is in the fetch list (or another file's content).
  void expect_consistent(const InstallRequest& p, const FileEntry& file,
                         const std::map<std::string, std::string>& installed) {
    const auto it = std::find_if(p.assemblies.begin(), p.assemblies.end(),
                                 [&](const FileAssembly& a) { return a.sha256 == file.sha256; });
    ASSERT_NE(it, p.assemblies.end());
    ASSERT_EQ(it->local.size(), file.chunks.size());
    std::set<std::string> fetched;
    for (const FileEntry& e : p.fetch_list) fetched.insert(e.sha256);
    for (std::size_t i = 0; i < file.chunks.size(); ++i) {
      SCOPED_TRACE(i);
      if (const auto& local = it->local[i]) {
        ASSERT_TRUE(installed.contains(local->path)) << local->path;
        EXPECT_EQ(sha256_hex(slice(installed.at(local->path), *local, file.chunks[i].size)), file.chunks[i].sha256);
      } else {
        EXPECT_TRUE(fetched.contains(file.chunks[i].sha256));
      }
    }
  }

  test::TempDir dir_;
};

// 64 KiB, about 16 chunks of 4 KiB; 3 KiB changed in the middle touch one
// or two chunks.
const std::string kOld = random_bytes(64 * 1024, 1);
const std::string kNew = changed(kOld, 30'000, 3000);

TEST_F(ChunkPlanTest, AChangeInsideAChunkedFileFetchesOnlyTheChunksAroundIt) {
  struct Case {
    const char* name;
    Installed old;
    std::optional<ChunkParams> index_cut;  // how the index's chunk lists were cut
  };
  const ChunkParams other{std::string(kGearMethod), 1024, 8192, 32768};
  const Case cases[] = {
      {"same path, chunks in the index", {"data/karte.pak", kOld}, small_chunks()},
      {"same path, index without chunk lists", {"data/karte.pak", kOld, false}, std::nullopt},
      {"same path, index cut another way", {"data/karte.pak", kOld}, other},
      {"same path, index that did not record its cut", {"data/karte.pak", kOld}, std::nullopt},
      {"another path, chunks in the index", {"alt/karte.pak", kOld}, small_chunks()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "demo");
    install({c.old, {"bin/run", "#!/bin/sh\n"}}, c.index_cut);
    const FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
    const InstallRequest p = plan(release({file, FileEntry{"bin/run", 10, sha256_hex("#!/bin/sh\n")}}));

    ASSERT_EQ(p.assemblies.size(), 1u);
    expect_consistent(p, file, {{c.old.path, kOld}});
    EXPECT_GT(p.fetch_bytes(), 0u);
    EXPECT_LE(p.fetch_bytes(), 3000u + 2 * 16384u);  // the change and at most a chunk on each side
    for (const FileEntry& e : p.fetch_list) EXPECT_EQ(e.path.rfind("data/karte.pak (Teil ", 0), 0u) << e.path;
    EXPECT_GT(p.fetch_list.size(), 1u);
    EXPECT_EQ(p.files_to_fetch(), 1u);  // the chunks of one file
  }
}

// Where the index's chunk lists serve, the installed file is not read: a
// file changed behind the index's back is only found out when the install
// checks each range.
TEST_F(ChunkPlanTest, TheIndexsOwnChunkListsAreUsedWithoutReadingTheFile) {
  for (const std::optional<ChunkParams>& recorded : {std::optional(small_chunks()), std::optional<ChunkParams>()}) {
    SCOPED_TRACE(recorded ? "cut recorded" : "cut not recorded");
    fs::remove_all(dir_ / "demo");
    install({{"data/karte.pak", kOld}}, recorded);
    test::write_text(dir_ / "demo" / "data" / "karte.pak", random_bytes(kOld.size(), 8));
    const FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
    EXPECT_EQ(plan(release({file})).assemblies.size(), 1u);
  }
}

TEST_F(ChunkPlanTest, AFileWithNoChunkToReuseIsFetchedWhole) {
  install({{"data/karte.pak", kOld}});
  const FileEntry unrelated = chunked_entry("data/karte.pak", random_bytes(40'000, 7), small_chunks());
  const InstallRequest p = plan(release({unrelated}));
  EXPECT_TRUE(p.assemblies.empty());
  EXPECT_EQ(p.fetch_list, std::vector<FileEntry>{unrelated});
  EXPECT_EQ(p.files_to_fetch(), 1u);
}

TEST_F(ChunkPlanTest, WithoutAnInstalledVersionEverythingIsFetchedWhole) {
  const FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
  const InstallRequest p = plan(release({file}));
  EXPECT_TRUE(p.assemblies.empty());
  EXPECT_EQ(p.fetch_list, std::vector<FileEntry>{file});
}

// Chunk lists in the index change nothing for a release that has none.
TEST_F(ChunkPlanTest, AReleaseWithoutChunkListsPlansWholeFiles) {
  install({{"data/karte.pak", kOld}});
  FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
  file.chunks.clear();
  const InstallRequest p = plan(release({file}, std::nullopt));
  EXPECT_TRUE(p.assemblies.empty());
  EXPECT_EQ(p.fetch_list, std::vector<FileEntry>{file});
}

// A release that names its chunks but not how it cut them can still use
// the index's chunk lists; nothing is cut.
TEST_F(ChunkPlanTest, WithoutTheReleasesChunkingOnlyTheIndexsChunkListsCount) {
  install({{"data/karte.pak", kOld, false}});
  const FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
  EXPECT_TRUE(plan(release({file}, std::nullopt)).assemblies.empty());

  fs::remove_all(dir_ / "demo");
  install({{"data/karte.pak", kOld}});
  const InstallRequest p = plan(release({file}, std::nullopt));
  ASSERT_EQ(p.assemblies.size(), 1u);
  expect_consistent(p, file, {{"data/karte.pak", kOld}});
}

// Each digest is fetched once: a chunk that is also a whole file of the
// release, a chunk two files share, and content at two paths.
TEST_F(ChunkPlanTest, EachDigestIsFetchedOnce) {
  install({{"data/a.pak", kOld}});
  const std::string a = changed(kOld, 1000, 500, 5);
  const std::string b = changed(changed(a, 50'000, 500, 6), 1000, 500, 5);  // shares a's new chunk
  const FileEntry fa = chunked_entry("data/a.pak", a, small_chunks());
  const FileEntry fb = chunked_entry("data/b.pak", b, small_chunks());
  const std::vector<std::string> pieces = test::cut_pieces(a, small_chunks());
  const std::string& first = pieces.front();  // the changed chunk of a
  const FileEntry small{"data/klein.bin", first.size(), sha256_hex(first)};
  FileEntry copy = fa;
  copy.path = "data/kopie.pak";

  const InstallRequest p = plan(release({small, fa, fb, copy}));
  std::multiset<std::string> digests;
  for (const FileEntry& e : p.fetch_list) digests.insert(e.sha256);
  for (const std::string& d : digests) EXPECT_EQ(digests.count(d), 1u) << d;
  EXPECT_EQ(p.fetch_list.front(), small);  // whole, and a's first chunk with it
  EXPECT_EQ(p.assemblies.size(), 2u);      // a (also at the second path) and b
  expect_consistent(p, fa, {{"data/a.pak", kOld}});
  expect_consistent(p, fb, {{"data/a.pak", kOld}});
}

TEST_F(ChunkPlanTest, AChunkListThatDoesNotAddUpIsRefused) {
  FileEntry file = chunked_entry("data/karte.pak", kNew, small_chunks());
  struct Case {
    const char* name;
    void (*spoil)(FileEntry&);
  };
  const Case cases[] = {
      {"one byte short", [](FileEntry& f) { f.chunks.back().size -= 1; }},
      {"an empty chunk", [](FileEntry& f) { f.chunks.push_back({std::string(64, 'a'), 0}); }},
      {"a bad digest", [](FileEntry& f) { f.chunks.front().sha256 = "zz"; }},
      {"sizes wrap around", [](FileEntry& f) {
         f.chunks.push_back({std::string(64, 'a'), ~std::uint64_t{0}});
         f.chunks.push_back({std::string(64, 'b'), 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileEntry spoiled = file;
    c.spoil(spoiled);
    auto p = plan_install(dir_.path(), "/srv", release({spoiled}), true, platform::Os::Linux);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().text(), "Ungültige Teilliste für data/karte.pak");
  }
}

}  // namespace
}  // namespace ludorin

/*
 * Holds the stored index of an installed version to its exact JSON text and to what reading
 * accepts. The same sample() goes through rendering and through a write and read, so a field that
 * one side drops shows up as a difference. The other tests put their own text or index into a
 * fresh temporary folder. Reading gives either a complete index or none, and the tests for faulty
 * input check only that none comes back.
 */
#include "install/installed_index.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

// Values that are easy to lose on the way: quotes, a backslash and control characters in one
// argument, letters outside ASCII in a path, and the size 2^64 - 1, which neither a signed integer
// nor a double can hold.
InstalledIndex sample() {
  return InstalledIndex{"1.2",
                        "windows",
                        PlatformBuild{"bin/Spiel.exe",
                                      {"--voll", "a \"b\"\\c\n\t\x01"},
                                      {{"bin/Spiel.exe", 123, std::string(64, 'a')},
                                       {"Über/ß.txt", 18446744073709551615ull, std::string(64, 'B')}}}};
}

TEST(InstalledIndex, WrittenCompactInItsFixedLayout) {
  const std::string expected =
      R"({"version":"1.2","platform":"windows","build":{"exe":"bin/Spiel.exe","args":["--voll",)"
      R"("a \"b\"\\c\n\t\u0001"],"files":[{"path":"bin/Spiel.exe","size":123,"sha256":")" +
      std::string(64, 'a') + R"("},{"path":"Über/ß.txt","size":18446744073709551615,"sha256":")" +
      std::string(64, 'B') + R"("}]}})";
  EXPECT_EQ(render_installed_index(sample()), expected);

  InstalledIndex empty{"", "linux", PlatformBuild{"run", {}, {}}};
  EXPECT_EQ(render_installed_index(empty),
            R"({"version":"","platform":"linux","build":{"exe":"run","args":[],"files":[]}})");
}

TEST(InstalledIndex, WriteThenReadGivesTheSameIndex) {
  test::TempDir dir;
  ASSERT_TRUE(write_installed_index(dir / "demo", sample()));
  EXPECT_EQ(test::read_text(dir / "demo" / ".ludorin" / "files.json"), render_installed_index(sample()));
  EXPECT_EQ(read_installed_index(dir / "demo"), sample());
}

TEST(InstalledIndex, ReadingAcceptsWhiteSpaceUnknownKeysAndMissingArgs) {
  test::TempDir dir;
  // The keys also stand in another order than the writer's.
  test::write_text(installed_index_path(dir.path()),
                   "\n {\"extra\":1,\"platform\":\"linux\",\"version\":\"3\",\"build\":{\"exe\":\"run\",\"files\":[]}} \n");
  const auto index = read_installed_index(dir.path());
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, (InstalledIndex{"3", "linux", PlatformBuild{"run", {}, {}}}));
}

// Chunk lists and how they were cut come back as written, so that the next
// update finds its chunks without reading the files.
TEST(InstalledIndex, ChunkListsAndTheirCutAreKept) {
  InstalledIndex index{"4", "linux", PlatformBuild{"run", {}, {{"welt.pak", 7, std::string(64, 'c'),
                                                                  {{std::string(64, 'd'), 3}, {std::string(64, 'e'), 4}}}}},
                       ChunkParams{"gear-v1", 1, 2, 8}};
  EXPECT_EQ(render_installed_index(index),
            R"({"version":"4","platform":"linux","build":{"exe":"run","args":[],"files":[{"path":"welt.pak","size":7,)"
            R"("sha256":")" + std::string(64, 'c') + R"(","chunks":[{"sha256":")" + std::string(64, 'd') +
                R"(","size":3},{"sha256":")" + std::string(64, 'e') +
                R"(","size":4}]}]},"chunking":{"method":"gear-v1","min_size":1,"avg_size":2,"max_size":8}})");
  test::TempDir dir;
  ASSERT_TRUE(write_installed_index(dir / "demo", index));
  EXPECT_EQ(read_installed_index(dir / "demo"), index);
  // Cut sizes no reader could use make the index unusable, like any other fault.
  index.chunking->avg_size = 3;
  // 3 still lies between the minimum 1 and the maximum 8, so comparing the bounds alone would not
  // refuse it. Writing succeeds all the same; the check is made on reading.
  ASSERT_TRUE(write_installed_index(dir / "demo", index));
  EXPECT_FALSE(read_installed_index(dir / "demo"));
}

TEST(InstalledIndex, AnythingWrongGivesNoIndex) {
  test::TempDir dir;
  EXPECT_FALSE(read_installed_index(dir.path()));  // missing
  // In turn: nothing, a cut-off object, the wrong outer type, no build, a negative size with a
  // malformed digest, and a repeated key.
  for (const char* text : {"", "{", "[]", R"({"version":"1","platform":"linux"})",
                           R"({"version":"1","platform":"linux","build":{"exe":"r","files":[{"path":"p","size":-1,"sha256":"x"}]}})",
                           R"({"version":"1","version":"1","platform":"linux","build":{"exe":"r","files":[]}})"}) {
    SCOPED_TRACE(text);
    test::write_text(installed_index_path(dir.path()), text);
    EXPECT_FALSE(read_installed_index(dir.path()));
  }
  // The file left by the loop has to go first, as no folder can be created under a name that a
  // file holds.
  std::filesystem::remove(installed_index_path(dir.path()));
  std::filesystem::create_directories(installed_index_path(dir.path()));  // a folder, not a file
  EXPECT_FALSE(read_installed_index(dir.path()));
}

}  // namespace
}  // namespace ludorin

/*
 * Checks how safe_relative_path turns a name from a release into a relative path, or refuses it
 * with one of two messages. Names are judged part by part between forward slashes: empty and "."
 * parts vanish, an unsafe part ends the work, and a name with nothing left is an error of its own.
 */
#include "server/safe_path.h"

#include <gtest/gtest.h>

#include <string>

namespace ludorin {
namespace {

TEST(SafeRelativePath, KeepsPlainPartsAndDropsEmptyAndDotParts) {
  const std::pair<std::string, std::string> cases[] = {
      {"game.exe", "game.exe"},
      {"/a//./b/c", "a/b/c"},
      {"bin/", "bin"},
      {"Spiele Ordner/Über.txt", "Spiele Ordner/Über.txt"},
      {"a/.hidden/..x/x..", "a/.hidden/..x/x.."},
      {"./a", "a"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    auto path = safe_relative_path(name);
    ASSERT_TRUE(path) << path.error().text();
    // generic_string gives forward slashes on every platform, so one table of expectations serves
    // them all.
    EXPECT_EQ(path->generic_string(), expected);
    EXPECT_TRUE(path->is_relative());
  }
}

TEST(SafeRelativePath, RefusesClimbingDrivesStreamsBackslashesAndNul) {
  const std::string cases[] = {
      "../x", "a/../b", "..", "C:/Windows", "file.txt:stream", "a\\b", "a/b\\c/d",
      std::string("a/b\0c", 5), "/..",
  };
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    auto path = safe_relative_path(name);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().text(), "Unsicherer Pfad im Release: " + name);
  }
}

TEST(SafeRelativePath, NameWithoutUsablePartIsEmpty) {
  for (const char* name : {"", "/", ".", "/./", "//.//./"}) {
    SCOPED_TRACE(name);
    auto path = safe_relative_path(name);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().text(), "Leerer Pfad im Release");
  }
}

TEST(SafeRelativePath, StopsAtTheFirstRejectedPart) {
  // The unsafe part comes before an otherwise empty rest.
  auto path = safe_relative_path("../");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().text(), "Unsicherer Pfad im Release: ../");
}

}  // namespace
}  // namespace ludorin

#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using platform::exact_utf8_text;
using platform::generic_utf8_text;
using platform::join_utf8;
using platform::path_from_utf8;
using platform::utf8_text;

const char* const kNames[] = {"plain", "Grüße", "STRAẞE", "Ærø Ünïcödé",
                              "Spiel 😀", "日本語", "a b.txt"};

TEST(Utf8Path, NamesRoundTripThroughThePathType) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const fs::path path = path_from_utf8(name);
    EXPECT_EQ(utf8_text(path), name);
    EXPECT_EQ(exact_utf8_text(path), name);
    // The standard library's own UTF-8 view agrees (gtest cannot print u8string).
    EXPECT_TRUE(path.u8string() == std::u8string(reinterpret_cast<const char8_t*>(name)));
  }
}

// What the system lists is the name we created, in both directions.
TEST(Utf8Path, FilesCreatedUnderUtf8NamesAreListedUnderThem) {
  test::TempDir dir;
  for (const char* name : kNames) test::write_text(join_utf8(dir.path(), name), name);
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    listed.push_back(utf8_text(entry.path().filename()));
    EXPECT_EQ(test::read_text(entry.path()), listed.back());
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

TEST(Utf8Path, JoinAndGenericText) {
  const fs::path base = path_from_utf8("Spiele");
  const fs::path joined = join_utf8(join_utf8(base, "Grüße"), "bin");
  EXPECT_EQ(utf8_text(joined.parent_path().filename()), "Grüße");
  EXPECT_EQ(generic_utf8_text(joined), "Spiele/Grüße/bin");
  // A name with "/" in it is split like any path text.
  EXPECT_EQ(generic_utf8_text(join_utf8(base, "a/ö")), "Spiele/a/ö");
}

}  // namespace
}  // namespace ludorin

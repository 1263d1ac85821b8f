#include "platform/utf8_path.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

// A POSIX name is bytes: invalid UTF-8 names a real file and is kept as it
// is, but cannot be written into a text file and read back.
TEST(Utf8PathPosix, InvalidBytesAreKept) {
  const std::string bytes = "ab\xff\xc3(";
  const auto path = platform::path_from_utf8(bytes);
  EXPECT_EQ(path.native(), bytes);
  EXPECT_EQ(platform::utf8_text(path), bytes);
  EXPECT_EQ(platform::exact_utf8_text(path), std::nullopt);
}

}  // namespace
}  // namespace ludorin

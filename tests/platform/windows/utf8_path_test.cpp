#include "platform/utf8_path.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

TEST(Utf8PathWindows, NamesAreWideTextOfTheUtf8) {
  EXPECT_EQ(platform::path_from_utf8("Grüße 😀").native(), L"Gr\u00fc\u00dfe \U0001F600");
}

// UTF-16 cannot hold invalid UTF-8: each bad sequence becomes U+FFFD.
TEST(Utf8PathWindows, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(platform::path_from_utf8("a\xff" "b").native(), L"a\uFFFDb");
}

// A Windows name may hold an unpaired surrogate: shown with U+FFFD, never
// written as if it were that text.
TEST(Utf8PathWindows, UnpairedSurrogates) {
  const std::wstring cases[] = {std::wstring(L"a") + wchar_t(0xD800), std::wstring(1, wchar_t(0xDC00)) + L"b"};
  for (const auto& name : cases) {
    const std::filesystem::path path(name);
    EXPECT_EQ(platform::exact_utf8_text(path), std::nullopt);
    EXPECT_NE(platform::utf8_text(path).find("\xEF\xBF\xBD"), std::string::npos);
  }
}

}  // namespace
}  // namespace ludorin

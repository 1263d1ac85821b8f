// Error texts reach the window and the history as UTF-8, also where the
// system's wording holds letters outside ASCII.
#include <windows.h>

#include <gtest/gtest.h>
#include <utf8.h>

#include <cerrno>
#include <system_error>

#include "platform/windows/system_error.h"

namespace ludorin {
namespace {

TEST(WindowsErrorText, SystemCodesComeInUtf8) {
  // German wording ("schreibgeschützt", "für"), which the ANSI code page
  // spells in bytes that are no UTF-8. Wine words these in English only, so
  // there this checks the route through the wide text alone.
  const LANGID before = ::GetThreadUILanguage();
  ::SetThreadUILanguage(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_SHARING_VIOLATION,
                           ERROR_INVALID_NAME, ERROR_DISK_FULL}) {
    const std::string text = os_error_text(std::error_code(static_cast<int>(code), std::system_category()));
    EXPECT_EQ(text, platform::system_error_text(code));
    EXPECT_TRUE(utf8::is_valid(text.begin(), text.end())) << code;
  }
  ::SetThreadUILanguage(before);
}

TEST(WindowsErrorText, ErrnoValuesAreTheCLibrarys) {
  // EIO is 5, which as a system code would read "access denied".
  EXPECT_NE(os_error_text(EIO), platform::system_error_text(ERROR_ACCESS_DENIED));
  EXPECT_EQ(os_error_text(EIO), std::generic_category().message(EIO) + " (os error 5)");
}

}  // namespace
}  // namespace ludorin

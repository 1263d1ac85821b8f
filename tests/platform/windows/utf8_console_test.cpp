/*
 * Checks that a scoped object switches the console's output to UTF-8 and restores the earlier code
 * page when it goes.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace ludorin::platform {
namespace {

TEST(Utf8Console, GivesTheConsoleItsCodePageBack) {
  const UINT before = GetConsoleOutputCP();
  {
    const Utf8Console console;
    if (before != 0) EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  }
  EXPECT_EQ(GetConsoleOutputCP(), before);
}

}  // namespace
}  // namespace ludorin::platform

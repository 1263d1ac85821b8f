#include "platform/stop_signals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

namespace ludorin::platform {
namespace {

using namespace std::chrono_literals;

TEST(WindowsStopSignals, WakeFromAnotherThreadIsNotAStop) {
  StopSignals signals;
  EXPECT_EQ(signals.wait(0ms), StopSignals::Wake::Timeout);
  std::jthread waker([&] { signals.wake(); });
  EXPECT_EQ(signals.wait(10s), StopSignals::Wake::Woken);
  EXPECT_FALSE(signals.stop_requested());
  for (int i = 0; i < 1000; ++i) signals.wake();
  EXPECT_EQ(signals.wait(10s), StopSignals::Wake::Woken);
  EXPECT_EQ(signals.wait(0ms), StopSignals::Wake::Timeout);
}

// Ctrl-Break goes to every process on the console, so the test takes a
// console of its own. Wine 8 refuses to send console events (invalid
// handle): there this case says so and is skipped.
TEST(WindowsStopSignals, CtrlBreakWakesTheWait) {
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
  StopSignals signals;
  if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
    GTEST_SKIP() << "this system sends no console events (error " << ::GetLastError() << ")";
  EXPECT_EQ(signals.wait(30s), StopSignals::Wake::Signal);
  EXPECT_TRUE(signals.stop_requested());
}

}  // namespace
}  // namespace ludorin::platform

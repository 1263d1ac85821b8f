/*
 * Raises real signals and calls wake on StopSignals, checking which reason wait reports and that
 * only a signal counts as a stop request.
 */
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace ludorin::platform {
namespace {

using namespace std::chrono_literals;

TEST(StopSignalsTest, SignalsWakeTheWaitAndTheOldHandlerComesBack) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    {
      StopSignals signals;
      EXPECT_EQ(signals.wait(0ms), StopSignals::Wake::Timeout);
      // raise returns only after the handler has run, so the signal precedes the wait and must be
      // remembered.
      ASSERT_EQ(std::raise(sig), 0);
      EXPECT_EQ(signals.wait(10s), StopSignals::Wake::Signal);
      EXPECT_TRUE(signals.stop_requested());
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

TEST(StopSignalsTest, WakeFromAnotherThreadIsNotAStop) {
  StopSignals signals;
  // Declared after signals, the thread is joined before signals is destroyed.
  std::jthread waker([&] { signals.wake(); });
  EXPECT_EQ(signals.wait(10s), StopSignals::Wake::Woken);
  EXPECT_FALSE(signals.stop_requested());
  // Many wakes before one wait are one wake.
  for (int i = 0; i < 1000; ++i) signals.wake();
  EXPECT_EQ(signals.wait(10s), StopSignals::Wake::Woken);
  EXPECT_EQ(signals.wait(0ms), StopSignals::Wake::Timeout);
}

}  // namespace
}  // namespace ludorin::platform

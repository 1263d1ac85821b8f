#include "app/repaint_scheduler.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/fake_clock.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;

TEST(RepaintScheduler, KeepsTheEarliestRequestUntilRead) {
  test::FakeClock clock;
  int wakes = 0;
  RepaintScheduler scheduler([&] { ++wakes; }, clock);
  EXPECT_FALSE(scheduler.take_deadline());
  scheduler.within(2s);
  scheduler.within(500ms);
  scheduler.within(3s);
  EXPECT_EQ(scheduler.take_deadline(), clock.mono() + 500ms);
  EXPECT_FALSE(scheduler.take_deadline());  // each request wakes one frame
  // On the frame loop's own thread the loop reads the deadline itself.
  EXPECT_EQ(wakes, 0);
}

TEST(RepaintScheduler, DelayedRequestFromAnotherThreadWakesTheLoop) {
  test::FakeClock clock;
  std::atomic<int> wakes{0};
  RepaintScheduler scheduler([&] { ++wakes; }, clock);
  std::thread([&] { scheduler.within(1s); }).join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_EQ(scheduler.take_deadline(), clock.mono() + 1s);
}

}  // namespace
}  // namespace ludorin

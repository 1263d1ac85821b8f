// The rest of a double click after an action that changed what lies under
// the pointer: which button states reach the widgets.
#include <gtest/gtest.h>

#include <vector>

#include "app/click_guard.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;

struct Step {
  std::chrono::milliseconds at;  // since the action
  bool down;
  bool seen;
};

TEST(ClickGuard, HoldsBackOnlyAPressThatBeginsInTheDoubleClickTime) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"second click of a double click", {{100ms, true, false}, {150ms, false, false}, {600ms, true, true}}},
      {"held past the time: still held back until released",
       {{100ms, true, false}, {900ms, true, false}, {950ms, false, false}, {1000ms, true, true}}},
      {"tap within one frame", {{100ms, true, false}, {101ms, false, false}}},
      {"a click after the time passes", {{400ms, true, true}, {450ms, false, false}}},
      {"only one click is held back",
       {{100ms, true, false}, {120ms, false, false}, {200ms, true, true}, {220ms, false, false}}},
  };
  const auto t0 = std::chrono::steady_clock::time_point(1h);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickGuard guard;
    EXPECT_FALSE(guard.filter(false, t0));
    guard.arm(t0, 400ms);
    for (const Step& s : c.steps) EXPECT_EQ(guard.filter(s.down, t0 + s.at), s.seen) << s.at.count();
  }
}

TEST(ClickGuard, ButtonHeldWhenArmedIsNoNewPress) {
  const auto t0 = std::chrono::steady_clock::time_point(1h);
  ClickGuard guard;
  EXPECT_TRUE(guard.filter(true, t0));
  guard.arm(t0, 400ms);
  EXPECT_TRUE(guard.filter(true, t0 + 10ms));
  EXPECT_FALSE(guard.filter(false, t0 + 20ms));
  EXPECT_FALSE(guard.filter(true, t0 + 30ms));  // this one is the second click
}

}  // namespace
}  // namespace ludorin

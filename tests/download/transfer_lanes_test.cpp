#include "download/transfer_lanes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "support/gate.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::wait_until;

TEST(TransferLanes, OneLaneTakesTheEntriesInOrder) {
  std::atomic<bool> halted{false};
  std::vector<std::size_t> taken;
  const Status done = run_lanes(
      5, 1, "lane", halted, [] { return true; },
      [&](std::size_t i) -> Status {
        taken.push_back(i);
        return {};
      });
  EXPECT_TRUE(done.has_value());
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(halted.load());
}

// The first entry fails while every lane is busy: the others are halted
// and no lane takes another entry.
TEST(TransferLanes, TheFirstFailureHaltsTheOthersAndEndsTheRun) {
  std::atomic<bool> halted{false};
  std::mutex mutex;
  std::set<std::size_t> taken;
  const auto count = [&] {
    std::lock_guard lock(mutex);
    return taken.size();
  };
  const Status done = run_lanes(
      100, 4, "lane", halted, [] { return true; },
      [&](std::size_t i) -> Status {
        {
          std::lock_guard lock(mutex);
          taken.insert(i);
        }
        if (i == 0) {
          EXPECT_TRUE(wait_until([&] { return count() == 4; }));
          return fail("kaputt");
        }
        EXPECT_TRUE(wait_until([&] { return halted.load(); }));
        return fail("nur angehalten");  // a halted transfer's own words do not count
      });
  ASSERT_FALSE(done.has_value());
  EXPECT_EQ(done.error().text(), "kaputt");
  EXPECT_EQ(taken, (std::set<std::size_t>{0, 1, 2, 3}));
}

TEST(TransferLanes, NoLaneStartsAnotherEntryOnceTheJobStops) {
  std::atomic<bool> halted{false};
  std::atomic<bool> run{true};
  std::atomic<int> fetched{0};
  const Status done = run_lanes(
      10, 3, "lane", halted, [&] { return run.load(); },
      [&](std::size_t) -> Status {
        if (++fetched == 2) run = false;
        return {};
      });
  EXPECT_TRUE(done.has_value());
  EXPECT_LE(fetched.load(), 4);  // the two before the stop and at most the two in flight beside them
}

}  // namespace
}  // namespace ludorin

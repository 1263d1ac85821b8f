#include "download/transfer_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <thread>

#include "support/gate.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::wait_until;

const std::atomic<bool> kNarrow{false};

// Fetches that count how many of them run at once.
struct InFlight {
  std::mutex mutex;
  int now = 0;
  int most = 0;
  void enter() {
    std::lock_guard lock(mutex);
    most = std::max(most, ++now);
  }
  void leave() {
    std::lock_guard lock(mutex);
    --now;
  }
  int peak() {
    std::lock_guard lock(mutex);
    return most;
  }
};

TEST(TransferLanes, OneLaneTakesTheEntriesInOrder) {
  std::atomic<bool> halted{false};
  std::vector<std::size_t> taken;
  const Status done = run_lanes(
      5, {1, 1}, "lane", halted, kNarrow, [] { return true; },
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
      100, {4, 4}, "lane", halted, kNarrow, [] { return true; },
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
      10, {3, 3}, "lane", halted, kNarrow, [&] { return run.load(); },
      [&](std::size_t) -> Status {
        if (++fetched == 2) run = false;
        return {};
      });
  EXPECT_TRUE(done.has_value());
  EXPECT_LE(fetched.load(), 4);  // the two before the stop and at most the two in flight beside them
}

TEST(TransferLanes, ConnectionsAndTheirMultiplexedRequests) {
  const struct {
    std::size_t connections;
    LaneCount lanes;
  } cases[] = {{0, {1, 4}}, {1, {1, 4}}, {8, {8, 32}}, {16, {16, 64}}, {32, {32, 64}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connections);
    const LaneCount lanes = lanes_for(c.connections);
    EXPECT_EQ(lanes.connections, c.lanes.connections);
    EXPECT_EQ(lanes.widened, c.lanes.widened);
  }
}

// Until the server is known to multiplex, only the connections' lanes
// fetch; the others end unused.
TEST(TransferLanes, TheExtraLanesWaitForAMultiplexedConnection) {
  std::atomic<bool> halted{false}, widen{false};
  InFlight in_flight;
  const Status done = run_lanes(
      40, {2, 8}, "lane", halted, widen, [] { return true; },
      [&](std::size_t) -> Status {
        in_flight.enter();
        std::this_thread::yield();
        in_flight.leave();
        return {};
      });
  EXPECT_TRUE(done.has_value());
  EXPECT_LE(in_flight.most, 2);
}

// The first answer says the connection multiplexes: from then on all lanes
// fetch, here every one of them at once.
TEST(TransferLanes, AMultiplexedConnectionWidensTheRun) {
  std::atomic<bool> halted{false}, widen{false};
  InFlight in_flight;
  const Status done = run_lanes(
      9, {2, 8}, "lane", halted, widen, [] { return true; },
      [&](std::size_t i) -> Status {
        if (i == 0) {
          widen = true;
          return {};
        }
        in_flight.enter();
        // Each waits until all eight were in flight together.
        const bool all = wait_until([&] { return in_flight.peak() == 8; });
        in_flight.leave();
        EXPECT_TRUE(all);
        return {};
      });
  EXPECT_TRUE(done.has_value());
  EXPECT_EQ(in_flight.most, 8);
}

}  // namespace
}  // namespace ludorin

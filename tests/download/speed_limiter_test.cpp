#include "download/speed_limiter.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_clock.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;

TEST(ReadSize, AnEighthOfTheLimitBetween4And64KiB) {
  struct Case {
    std::uint64_t limit;
    std::size_t read;
  };
  for (const Case& c : {Case{0, 65536}, Case{1048576, 65536}, Case{524288, 65536}, Case{102400, 12800},
                        Case{32768, 4096}, Case{32776, 4097}, Case{4096, 4096}, Case{1024, 4096}}) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(read_size(c.limit), c.read);
  }
}

// The limiter waits by moving the clock, and remembers every wait.
class Limiter : public ::testing::Test {
 protected:
  double elapsed() const { return std::chrono::duration<double>(clock.mono() - start).count(); }

  test::FakeClock clock;
  const std::chrono::steady_clock::time_point start = clock.mono();
  std::vector<std::chrono::nanoseconds> sleeps;
  std::function<void()> on_sleep = [] {};
  SpeedLimiter limiter{clock, [this](std::chrono::nanoseconds d) {
                         sleeps.push_back(d);
                         clock.advance(d);
                         on_sleep();
                       }};
  std::atomic<std::uint64_t> limit{1000};
  bool running = true;
  std::function<bool()> keep_waiting = [this] { return running; };
};

TEST_F(Limiter, TwoJobsShareOneBucket) {
  limiter.grant(600, limit, keep_waiting);  // one job's read
  EXPECT_NEAR(elapsed(), 0.6, 0.006);
  limiter.grant(600, limit, keep_waiting);  // another's: no tokens left for it
  EXPECT_NEAR(elapsed(), 1.2, 0.012);
}

TEST_F(Limiter, WaitsBetween5And100Milliseconds) {
  for (int i = 0; i < 5; ++i) limiter.grant(333, limit, keep_waiting);
  ASSERT_FALSE(sleeps.empty());
  for (auto d : sleeps) {
    EXPECT_GE(d, 5ms);
    EXPECT_LE(d, 100ms);
  }
}

TEST_F(Limiter, IdleCapacityLastsOneSecond) {
  clock.advance(10s);
  limiter.grant(1000, limit, keep_waiting);
  EXPECT_TRUE(sleeps.empty());
  limiter.grant(1000, limit, keep_waiting);
  EXPECT_NEAR(elapsed(), 11.0, 0.011);
}

TEST_F(Limiter, TurningTheLimitOffReleasesAWaiterWithoutTakingTokens) {
  on_sleep = [this] { limit = 0; };
  limiter.grant(1000, limit, keep_waiting);
  EXPECT_EQ(sleeps.size(), 1u);
  EXPECT_LE(elapsed(), 0.1);

  // What accumulated during that wait (0.1 s at 1000 B/s) is still there.
  on_sleep = [] {};
  limit = 1000;
  sleeps.clear();
  limiter.grant(90, limit, keep_waiting);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(Limiter, RaisingTheLimitShortensTheWait) {
  on_sleep = [this] { limit = 1'000'000; };
  limiter.grant(1000, limit, keep_waiting);
  EXPECT_EQ(sleeps.size(), 1u);  // 0.1 s at the new limit fills the bucket
}

TEST_F(Limiter, PauseOrCancelReleasesAWaiter) {
  on_sleep = [this] { running = false; };
  limiter.grant(1000, limit, keep_waiting);
  EXPECT_EQ(sleeps.size(), 1u);
}

TEST_F(Limiter, ClockGoingBackwardsAddsNoTokens) {
  clock.shift_mono(-5s);
  on_sleep = [this] { running = false; };
  limiter.grant(10, limit, keep_waiting);
  EXPECT_EQ(sleeps.size(), 1u);
}

// Below 4 KiB/s a read of 4096 bytes is more than the second's worth the
// bucket would hold; it holds one read instead, and the average stays at
// the limit.
TEST_F(Limiter, LimitsBelow4KiBPassWholeReadsAtTheLimit) {
  for (std::uint64_t l : {1024u, 2048u, 3072u}) {
    SCOPED_TRACE(l);
    limit = l;
    const auto from = clock.mono();
    for (int i = 0; i < 10; ++i) limiter.grant(read_size(l), limit, keep_waiting);
    const double seconds = std::chrono::duration<double>(clock.mono() - from).count();
    EXPECT_NEAR(10 * 4096 / seconds, static_cast<double>(l), l * 0.01);
  }
}

}  // namespace
}  // namespace ludorin

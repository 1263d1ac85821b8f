#include "download/download_job.h"

#include <gtest/gtest.h>

#include "transfer_fixture.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;

// The bytes of every transfer of a run go into one speed window and one
// repaint timer, whichever transfer delivers them.
TEST(RunMeter, AllTransfersOfARunFeedOneWindowAndOneRepaintTimer) {
  DownloadJob job(test::request_for("spiel", "/server", {}), 1);
  const auto t0 = std::chrono::steady_clock::time_point(1000h);
  job.start_meter(t0);
  job.start_meter(t0 + 100ms);  // a second transfer starting later
  struct Step {
    std::chrono::milliseconds at;
    std::uint64_t bytes;
    bool repaint;
    double speed;
  };
  const Step steps[] = {
      {200ms, 1000, false, 0.0},    // neither half a second nor 250 ms yet
      {300ms, 1000, true, 0.0},     // another transfer's bytes: repaint due
      {500ms, 3000, false, 10'000}, // the window closes over all 5000 bytes
      {1000ms, 2000, true, 0.4 * 4000 + 0.6 * 10'000},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at.count());
    EXPECT_EQ(job.count_received(s.bytes, t0 + s.at), s.repaint);
    EXPECT_DOUBLE_EQ(job.speed(), s.speed);
  }
  job.end_transfer(1.0, 7000);
  EXPECT_EQ(job.speed(), 0.0);
  // The next run's meter starts afresh.
  job.start_meter(t0 + 5s);
  EXPECT_FALSE(job.count_received(100, t0 + 5s + 100ms));
}

}  // namespace
}  // namespace ludorin

/*
 * Checks the text printed during an install, from a single line of figures up to whole runs of a
 * ProgressReport. The report tests pass update() job snapshots and made-up times, so nothing waits
 * for a clock, and compare the complete output, which also shows that nothing more was printed.
 * The second constructor argument chooses between a terminal, where one line is redrawn, and plain
 * output, where lines are added sparingly.
 */
#include "tool/install_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ludorin::tool {
namespace {

using namespace std::chrono_literals;
using State = DownloadState;

TEST(InstallProgressTest, TextFollowsTheDownloadsTabsFigures) {
  struct Case {
    std::uint64_t done, total;
    bool transferring;
    double speed;
    const char* expected;
  };
  // Percentages are cut, not rounded: 2 of 64 MiB is 3.1 and shows 3%. At a speed of 1.0 the
  // remaining time is missing as well, although 2048 seconds could be worked out.
  const Case cases[] = {
      {0, 0, false, 0, "100%  ·  0 B von 0 B"},
      {1536, 3072, false, 0, "50%  ·  1.5 KB von 3.0 KB"},
      // Never 100 % before the last byte.
      {999'999, 1'000'000, false, 0, "99%  ·  976.6 KB von 976.6 KB"},
      // A transfer without a measured speed shows no remaining time.
      {0, 2048, true, 0, "0%  ·  0 B von 2.0 KB  ·  0 B/s"},
      {0, 2048, true, 1.0, "0%  ·  0 B von 2.0 KB  ·  1 B/s"},
      // 62 MiB left at 1 MiB/s; the fraction of a second is dropped.
      {2 << 20, (64 << 20) + 512, true, 1 << 20, "3%  ·  2.0 MB von 64.0 MB  ·  1.0 MB/s  ·  noch 1 Min. 2 Sek."},
      // More done than the total (a restarted object) counts as nothing left.
      {5000, 4096, true, 100, "100%  ·  4.9 KB von 4.0 KB  ·  100 B/s  ·  noch 0 Sek."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(progress_text(c.done, c.total, c.transferring, c.speed), c.expected);
  }
}

TEST(InstallProgressTest, LabelsAreTheQueueStates) {
  EXPECT_EQ(state_label(State::Downloading, ""), "Lädt");
  EXPECT_EQ(state_label(State::Installing, ""), "Installiert");
  EXPECT_EQ(state_label(State::Failed, "a.dat: unvollständig (1 von 2 Byte)"),
            "Fehler: a.dat: unvollständig (1 von 2 Byte)");
}

// The total is fixed at 1000 bytes, so a tenth of `done` is the percentage.
JobSnapshot job(State state, std::uint64_t done, double speed = 0) {
  return {"Spiel 2", state, "", done, 1000, speed};
}

TEST(InstallProgressTest, TerminalRedrawsOneLineAndPrintsStatesOnLinesOfTheirOwn) {
  std::ostringstream out;
  ProgressReport report(out, true);
  const auto t0 = std::chrono::steady_clock::time_point{};
  report.update({job(State::Waiting, 0)}, t0);
  // The new state gets its line first, then the figures follow: 900 bytes left at 50 B/s are 18
  // seconds. The update 1 ms later is drawn at once, "\r\x1b[K" going back to the start of the
  // line and erasing it.
  report.update({job(State::Downloading, 100, 50)}, t0 + 1ms);
  report.update({job(State::Downloading, 200, 50)}, t0 + 2ms);
  // The figures are erased before the label is written, so it takes their place instead of being
  // appended to them.
  report.update({job(State::Installing, 1000)}, t0 + 3ms);
  report.finish();
  EXPECT_EQ(out.str(),
            "Spiel 2: Wartet\n"
            "Spiel 2: Lädt\n"
            "\r\x1b[K10%  ·  100 B von 1000 B  ·  50 B/s  ·  noch 18 Sek."
            "\r\x1b[K20%  ·  200 B von 1000 B  ·  50 B/s  ·  noch 16 Sek."
            "\r\x1b[KSpiel 2: Installiert\n");
}

TEST(InstallProgressTest, PlainOutputHasNoControlCharactersAndFewLines) {
  std::ostringstream out;
  ProgressReport report(out, false);
  const auto t0 = std::chrono::steady_clock::time_point{};
  // A transfer at zero bytes prints its figures too; the following updates are held back relative
  // to that line.
  report.update({job(State::Downloading, 0)}, t0);
  // Within the same tenth and the same interval: nothing new.
  for (int i = 1; i < 99; ++i) report.update({job(State::Downloading, static_cast<std::uint64_t>(i))}, t0 + 1ms * i);
  // A new tenth.
  report.update({job(State::Downloading, 100)}, t0 + 100ms);
  // A slow transfer still shows a sign of life after the interval, but not
  // when nothing moved.
  report.update({job(State::Downloading, 100)}, t0 + 100ms + ProgressReport::kPlainInterval);
  report.update({job(State::Downloading, 101)}, t0 + 100ms + ProgressReport::kPlainInterval);
  report.update({job(State::Done, 1000)}, t0 + 10s);
  report.finish();
  EXPECT_EQ(out.str(),
            "Spiel 2: Lädt\n"
            "0%  ·  0 B von 1000 B  ·  0 B/s\n"
            "10%  ·  100 B von 1000 B  ·  0 B/s\n"
            "10%  ·  101 B von 1000 B  ·  0 B/s\n"
            "Spiel 2: Fertig\n");
}

TEST(InstallProgressTest, SeveralJobsAddUpAndOnlyTransfersCountForSpeed) {
  std::ostringstream out;
  ProgressReport report(out, false);
  // 500 of 4000 bytes is 12.5, shown as 12%. The waiting job counts towards the total, but its
  // speed of 7 is left out: 3500 / 100 gives 35 seconds, where 107 B/s would give 32.
  report.update({{"A 1", State::Downloading, "", 500, 1000, 100}, {"B 1", State::Waiting, "", 0, 3000, 7}}, {});
  EXPECT_EQ(out.str(),
            "A 1: Lädt\n"
            "B 1: Wartet\n"
            "12%  ·  500 B von 3.9 KB  ·  100 B/s  ·  noch 35 Sek.\n");
}

}  // namespace
}  // namespace ludorin::tool

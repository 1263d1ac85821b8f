/*
 * Checks the throughput captions and the graph's points as plain values, without drawing anything.
 * Both come from the same speed samples, ordered from oldest to newest.
 */
#include "app/throughput_view.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

TEST(ThroughputFigures, CaptionsAndValues) {
  const auto none = throughput_figures({}, 0, 0);
  EXPECT_EQ(none[0], (ThroughputFigure{"Aktuell", "0 B/s"}));
  EXPECT_EQ(none[1], (ThroughputFigure{"Spitze (1 Min.)", "0 B/s"}));
  EXPECT_EQ(none[2], (ThroughputFigure{"Diese Sitzung", "0 B"}));
  EXPECT_EQ(none[3], (ThroughputFigure{"Insgesamt", "0 B"}));

  // Units step by 1024: the last sample, 1024, reads 1.0 KB/s and the peak, 4096, reads 4.0 KB/s.
  const auto some = throughput_figures({512.0f, 4096.0f, 1024.0f}, 2048, 3 * 1024 * 1024);
  EXPECT_EQ(some[0].value, "1.0 KB/s");  // the newest
  EXPECT_EQ(some[1].value, "4.0 KB/s");  // the largest
  EXPECT_EQ(some[2].value, "2.0 KB");
  EXPECT_EQ(some[3].value, "3.0 MB");
}

TEST(SpeedGraph, NoLineBelowTwoSamplesOrWithoutAnyRate) {
  const GraphArea area{10, 20, 238, 60};
  EXPECT_TRUE(speed_graph_points({}, area).empty());
  EXPECT_TRUE(speed_graph_points({100.0f}, area).empty());
  EXPECT_TRUE(speed_graph_points({0.0f, 0.0f, 0.0f}, area).empty());
}

// The bottom is 20 + 60 = 80. Margins of 4 leave 52 for the curve, so the peak 200 lands at 80 - 4
// - 52 = 24 and 50 rises 50 / 200 * 52 = 13.
TEST(SpeedGraph, NewestAtTheRightEdgeAndThePeakAtTheTopMargin) {
  const GraphArea area{10, 20, 238, 60};
  const auto points = speed_graph_points({50.0f, 200.0f, 0.0f}, area);
  ASSERT_EQ(points.size(), 3u);
  // One step of a full buffer is 238 / 119 = 2 points wide.
  EXPECT_EQ(points[0], (GraphPoint{244, 80 - 4 - 13}));
  EXPECT_EQ(points[1], (GraphPoint{246, 24}));
  EXPECT_EQ(points[2], (GraphPoint{248, 76}));
}

// 120 samples have 119 gaps between them, so the first sits exactly on the left edge.
TEST(SpeedGraph, AFullBufferSpansTheWholeWidth) {
  const std::deque<float> samples(120, 1.0f);
  const auto points = speed_graph_points(samples, GraphArea{0, 0, 300, 60});
  ASSERT_EQ(points.size(), 120u);
  EXPECT_FLOAT_EQ(points.front().x, 0.0f);
  EXPECT_FLOAT_EQ(points.back().x, 300.0f);
}

}  // namespace
}  // namespace ludorin

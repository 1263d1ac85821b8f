#pragma once
// What the downloads tab shows of the throughput, as plain data: the four
// figures and the points of the speed graph, computed from the frame loop's
// samples (one overall rate per half second, oldest first).

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace ludorin {

struct ThroughputFigure {
  std::string caption;
  std::string value;
  bool operator==(const ThroughputFigure&) const = default;
};

// "Aktuell" (the newest sample), "Spitze (1 Min.)" (the largest), "Diese
// Sitzung" and "Insgesamt"; rates with "/s", a missing sample as 0.
std::array<ThroughputFigure, 4> throughput_figures(const std::deque<float>& samples, std::uint64_t bytes_this_run,
                                                   std::uint64_t total_downloaded);

struct GraphArea {
  float left = 0, top = 0, width = 0, height = 0;
};
struct GraphPoint {
  float x = 0, y = 0;
  bool operator==(const GraphPoint&) const = default;
};

// The line through the samples, oldest to newest: the newest touches the
// right edge, 120 samples span the whole width, and the peak touches the
// top margin (4 points free above and below). Empty below 2 samples or
// when every sample is 0.
std::vector<GraphPoint> speed_graph_points(const std::deque<float>& samples, GraphArea area);

}  // namespace ludorin

/*
 * Turns the throughput samples into display texts and graph coordinates, without drawing anything.
 * The peak figure and the graph's vertical scale use the same maximum, so they agree for the same
 * samples.
 */
#include "app/throughput_view.h"

#include <algorithm>

#include "core/format.h"

namespace ludorin {

namespace {

constexpr float kMargin = 4.0f;
constexpr float kFullBufferSteps = 119.0f;  // 120 samples

float peak(const std::deque<float>& samples) {
  return samples.empty() ? 0.0f : *std::max_element(samples.begin(), samples.end());
}

std::string rate(float bytes_per_second) { return format_size(static_cast<double>(bytes_per_second)) + "/s"; }

}  // namespace

std::array<ThroughputFigure, 4> throughput_figures(const std::deque<float>& samples, std::uint64_t bytes_this_run,
                                                   std::uint64_t total_downloaded) {
  return {{
      {"Aktuell", rate(samples.empty() ? 0.0f : samples.back())},
      {"Spitze (1 Min.)", rate(peak(samples))},
      {"Diese Sitzung", format_size(bytes_this_run)},
      {"Insgesamt", format_size(total_downloaded)},
  }};
}

std::vector<GraphPoint> speed_graph_points(const std::deque<float>& samples, GraphArea area) {
  const float top_sample = peak(samples);
  // The peak is a divisor below, so 0 must not pass; the negated test also stops a NaN peak.
  if (samples.size() < 2 || !(top_sample > 0.0f)) return {};
  const float right = area.left + area.width;
  const float bottom = area.top + area.height;
  const auto k = static_cast<float>(samples.size());
  std::vector<GraphPoint> points;
  points.reserve(samples.size());
  float i = 0;
  for (float sample : samples) {
    // Placed back from the right edge: 3 samples in a width of 119 lie 2, 1 and 0 left of it. With
    // a height of 60 the peak is drawn 4 below the top and a zero sample 4 above the bottom.
    points.push_back({right - (k - 1 - i) / kFullBufferSteps * area.width,
                      bottom - kMargin - sample / top_sample * (area.height - 2 * kMargin)});
    ++i;
  }
  return points;
}

}  // namespace ludorin

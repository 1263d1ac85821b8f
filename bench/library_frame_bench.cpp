// What one frame of the library tab costs with 10 and with 10,000 entries,
// drawn into an ImGui context without a window (as the drawing tests do):
// idle frames, and frames while a search text is typed and erased again.
// The cost is the UI thread's own CPU time; "vs_10" is the cost per frame
// relative to the same kind of frame with 10 entries; it should stay below
// 1.5.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame_harness.h"

using namespace ludorin;

namespace {

std::vector<LibraryEntry> make_library(int n) {
  std::vector<LibraryEntry> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    LibraryEntry e;
    e.id = "spiel-" + std::to_string(i);
    e.name = "Spiel Nummer " + std::to_string(i);
    e.dir = "/spiele/" + e.id;
    e.linux = LaunchTarget{"start"};
    out.push_back(std::move(e));
  }
  return out;
}

// Typing "nummer 12" one character per frame, then erasing it again.
const std::vector<std::string>& typing_steps() {
  static const std::vector<std::string> steps = [] {
    const std::string word = "nummer 12";
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= word.size(); ++i) out.push_back(word.substr(0, i));
    for (std::size_t i = word.size(); i-- > 0;) out.push_back(word.substr(0, i));
    return out;
  }();
  return steps;
}

// The 10-entry baseline is measured first, in a tab of its own. A batch
// types the word ten times.
double per_frame(int entries, bool typing) {
  bench::FrameHarness tab(make_library(entries));
  tab.app().library().select_entry("spiel-0");  // the details panel is drawn too
  tab.settle();
  const auto& steps = typing_steps();
  const auto type = [&](int i) {
    if (typing) tab.app().library().view_state().search_text = steps[static_cast<std::size_t>(i) % steps.size()];
  };
  const int batch = 10 * static_cast<int>(steps.size());
  tab.seconds_per_frame(batch, 1, type);  // warm up
  return tab.seconds_per_frame(batch, 20, type);
}

void BM_LibraryTabFrame(benchmark::State& state) {
  const bool typing = state.range(1) != 0;
  const double baseline = per_frame(10, typing);
  double total = 0;
  for (auto _ : state) total += per_frame(static_cast<int>(state.range(0)), typing);
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["per_frame_us"] = mean * 1e6;
  state.counters["vs_10"] = mean / baseline;
  state.SetLabel(typing ? "typing a search" : "idle");
}
BENCHMARK(BM_LibraryTabFrame)->Args({10, 0})->Args({10000, 0})->Args({10, 1})->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

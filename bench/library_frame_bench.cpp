// What one frame of the library tab costs with 10 and with 10,000 entries,
// drawn into an ImGui context without a window (as the drawing tests do):
// idle frames, and frames while a search text is typed and erased again.
// The cost is the UI thread's own CPU time; "vs_10" is the cost per frame
// relative to the same kind of frame with 10 entries; it should stay below
// 1.5.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/ui/frame.h"
#include "app/ui/headless_context.h"

namespace fs = std::filesystem;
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

fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "ludorin-frame-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

// A library tab with `n` entries in its own ImGui context, the first entry
// selected so the details panel is drawn too.
class LibraryTab {
 public:
  explicit LibraryTab(int n) : dir_(make_temp_dir()) {
    AppContext app_context;
    app_context.data_dir = dir_;
    app_context.scanner = [library = make_library(n)](const Config&, std::stop_token) { return library; };
    app_ = std::make_unique<App>(app_context);
    // A large library's rows come from the filter job once the scan is in.
    while (app_->library().scan_running() || app_->library().filtering()) {
      app_->begin_frame();
      app_->library().rows();
    }
    app_->library().select_entry("spiel-0");
    for (int i = 0; i < 3; ++i) frame();  // layout settles
  }
  ~LibraryTab() {
    app_.reset();
    fs::remove_all(dir_);
  }

  void frame() {
    ImGui::NewFrame();
    app_->begin_frame();
    ui::draw_frame(*app_);
    ImGui::Render();
  }
  App& app() { return *app_; }

 private:
  fs::path dir_;
  ui::HeadlessContext imgui_;
  std::unique_ptr<App> app_;
};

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

// The CPU time of the calling thread: what the UI thread itself spends,
// without the time other processes (or the filter job, on a busy machine)
// keep it off the processor.
double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds_per_frame(LibraryTab& tab, bool typing, int frames) {
  const auto& steps = typing_steps();
  const double start = thread_seconds();
  for (int i = 0; i < frames; ++i) {
    if (typing) tab.app().library().view_state().search_text = steps[static_cast<std::size_t>(i) % steps.size()];
    tab.frame();
  }
  return (thread_seconds() - start) / frames;
}

// One ImGui context at a time (the fonts are global), so the 10-entry
// baseline is measured first, in a tab of its own. The cheapest of several
// batches counts: on a shared machine a batch that other processes
// interrupted only ever comes out slower. A batch types the word ten times.
double per_frame(int entries, bool typing) {
  LibraryTab tab(entries);
  const int batch = 10 * static_cast<int>(typing_steps().size());
  seconds_per_frame(tab, typing, batch);  // warm up
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < 20; ++i) best = std::min(best, seconds_per_frame(tab, typing, batch));
  return best;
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

// What one frame of the library tab costs with 10 and with 10,000 entries,
// drawn into an ImGui context without a window (as the drawing tests do):
// idle frames, and frames while a search text is typed and erased again.
// "vs_10" is the cost per frame relative to the same kind of frame with 10
// entries; it should stay below 1.5.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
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
    while (app_->scan_running() || app_->library_filtering()) {
      app_->begin_frame();
      app_->library_rows();
    }
    app_->select_entry("spiel-0");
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

double seconds_per_frame(LibraryTab& tab, bool typing, int frames) {
  const auto& steps = typing_steps();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    if (typing) tab.app().library_view_state().search_text = steps[static_cast<std::size_t>(i) % steps.size()];
    tab.frame();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// One ImGui context at a time (the fonts are global), so the 10-entry
// baseline is measured first, in a tab of its own.
double per_frame(int entries, bool typing) {
  LibraryTab tab(entries);
  seconds_per_frame(tab, typing, 50);  // warm up
  return seconds_per_frame(tab, typing, 2000);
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

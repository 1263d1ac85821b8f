#pragma once
// An App drawn by a shell without a window, as the drawing tests do, for
// the frame benchmarks: what one frame costs the UI thread.

#include <imgui.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/ui/shell.h"
#include "bench_support.h"

namespace ludorin::bench {

// The CPU time of the calling thread: what the UI thread itself spends,
// without the time other processes (or its jobs, on a busy machine) keep it
// off the processor.
inline double thread_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class FrameHarness {
 public:
  // `library` is what every scan finds; `prepare` may write files into the
  // data directory before App reads them.
  explicit FrameHarness(std::vector<LibraryEntry> library = {},
                        const std::function<void(const std::filesystem::path&)>& prepare = {})
      : dir_(make_temp_root("frame")) {
    if (prepare) prepare(dir_);
    AppContext context;
    context.data_dir = dir_;
    context.scanner = [library = std::move(library)](const Config&, std::stop_token) { return library; };
    app_ = std::make_unique<App>(context);
    while (app_->library().scan_running() || app_->library().filtering()) {
      app_->begin_frame();
      app_->library().rows();
    }
  }
  ~FrameHarness() {
    app_.reset();
    std::filesystem::remove_all(dir_);
  }

  void frame() { shell_.frame(*app_); }
  // Frames until the layout has settled (rows measured, scroll ranges known).
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  App& app() { return *app_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The cheapest of `batches` batches of `frames` frames: on a shared machine
  // a batch that other processes interrupted only ever comes out slower.
  double seconds_per_frame(int frames, int batches, const std::function<void(int)>& before_frame = {}) {
    double best = std::numeric_limits<double>::max();
    for (int b = 0; b < batches; ++b) {
      const double start = thread_seconds();
      for (int i = 0; i < frames; ++i) {
        if (before_frame) before_frame(i);
        frame();
      }
      best = std::min(best, (thread_seconds() - start) / frames);
    }
    return best;
  }

 private:
  std::filesystem::path dir_;
  ui::Shell shell_;
  std::unique_ptr<App> app_;
};

}  // namespace ludorin::bench

#pragma once
// App with a private data directory and a hand-set clock, whose repaint
// requests wake the test: for tests that start entries.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace ludorin::test {

// Repaint requests wake the test, which then checks its condition again.
struct RepaintSignal {
  std::mutex mutex;
  std::condition_variable cv;
  void notify() {
    { std::lock_guard lock(mutex); }
    cv.notify_all();
  }
  // Waits until `done` holds; the bound only keeps a broken build from
  // hanging, it is not part of what is tested.
  template <class Pred>
  bool wait(Pred done) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(60), done);
  }
};

class StartEntryTest : public ::testing::Test {
 protected:
  StartEntryTest() {
    signal_ = std::make_shared<RepaintSignal>();
    app_ = std::make_unique<App>(AppContext{home_.data_dir(), [s = signal_] { s->notify(); }, &clock_});
  }

  std::vector<QueuedNotice> notices() { return app_->services().inbox->notices(); }
  PlayStats stats(const std::string& id) {
    auto state = app_->services().state->lock();
    auto it = state->play.find(id);
    return it == state->play.end() ? PlayStats{} : it->second;
  }
  bool running(const std::string& id) { return app_->services().running_ids->lock()->contains(id); }

  test::TempHome home_;
  test::TempDir dir_;
  test::FakeClock clock_;
  std::shared_ptr<RepaintSignal> signal_;
  std::unique_ptr<App> app_;
};

}  // namespace ludorin::test

#pragma once
// An App as the App tests build it: over a data directory, a hand-driven
// clock and a library that every scan finds, and started, that is with its
// first scan taken.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/app.h"
#include "support/wait_until.h"

namespace ludorin::test {

// Every scan finds `library`.
inline AppContext app_context(const std::filesystem::path& data_dir, const Clock& clock,
                              std::vector<LibraryEntry> library = {}, std::function<void()> repaint = [] {}) {
  AppContext context;
  context.data_dir = data_dir;
  context.clock = &clock;
  context.repaint = std::move(repaint);
  context.scanner = [library = std::move(library)](const Config&, std::stop_token) { return library; };
  return context;
}

// Frames until the first scan's rows are in (a large library's come from
// the filter job); a test whose scan never ends fails here.
inline std::unique_ptr<App> start_app(AppContext context) {
  auto app = std::make_unique<App>(std::move(context));
  EXPECT_TRUE(wait_until([&] {
    app->begin_frame();
    return !app->library().scan_running() && !app->library().filtering();
  })) << "the first scan did not end";
  return app;
}

}  // namespace ludorin::test

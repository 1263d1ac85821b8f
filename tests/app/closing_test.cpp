// Closing the window while fetches wait on a server that accepts and never
// answers: the fetches' own limits are a minute, so the App can only end
// before them if its stop reaches every fetch.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "app/app.h"
#include "support/fake_clock.h"
#include "support/keep_alive_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

TEST(ClosingTest, TheAppEndsWhileRefreshUpdateCheckAndInstallWaitOnASilentServer) {
  test::KeepAliveServer silent([](const std::string&) { return std::nullopt; });
  test::TempHome home;
  const std::string server = silent.base_url();
  test::write_text(home.data_dir() / "config.toml",
                   "check_updates_on_start = false\ninstall_dir = '" + (home.path() / "games").string() +
                       "'\nservers = ['" + server + "']\ntrusted_keys = ['" + std::string(64, 'a') + "']\n");
  LibraryEntry installed;
  installed.id = installed.name = "demo";
  installed.version = "1.0";
  installed.source = EntrySource::Installed;
  installed.update = UpdateSource{server};

  test::FakeClock clock;
  AppContext context;
  context.data_dir = home.data_dir();
  context.clock = &clock;
  context.repaint = [] {};
  context.scanner = [installed](const Config&, std::stop_token) { return std::vector<LibraryEntry>{installed}; };
  auto app = std::make_unique<App>(context);
  ASSERT_TRUE(test::wait_until([&] {
    app->begin_frame();
    return !app->library().scan_running();
  }));

  app->server().refresh_catalogs();
  app->library().start_update_checks();
  app->server().install_from_server(server, "anderes");
  ASSERT_TRUE(test::wait_until([&] { return silent.targets().size() == 3; }));

  std::atomic<bool> ended = false;
  std::jthread closing([&] {
    app.reset();
    ended = true;
  });
  EXPECT_TRUE(test::wait_until([&] { return ended.load(); }));
  // The connections were given up by the client, not by the server.
  EXPECT_TRUE(test::wait_until([&] { return silent.closed() == silent.accepted(); }));
}

}  // namespace
}  // namespace ludorin

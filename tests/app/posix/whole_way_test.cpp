// The whole way through App without a window: a release published by the
// tool's own code and served by nginx, installed from the server tab, started,
// updated, exchanged with its previous version twice and uninstalled, each
// step with the real scan of the install folder.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/library_view.h"
#include "app/server_view.h"
#include "app/update_row.h"
#include "support/fake_clock.h"
#include "support/posix/nginx_server.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "support/run_tool.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::wait_until;
using test::write_text;

class WholeWay : public ::testing::Test {
 protected:
  // Publishes "demo" in `version`: a shell script that writes its version
  // into a marker file and exits.
  void publish(const std::string& version) {
    write_text(home_.path() / "build" / "bin" / "spiel",
               "#!/bin/sh\nprintf '%s' '" + version + "' > '" + marker().string() + "'\n");
    const std::string secret = (home_.path() / "secret.key").string();
    if (!fs::exists(secret)) public_key_ = run_tool({"keygen", "--secret", secret}).substr(0, 64);
    run_tool({"publish", "--secret", secret, "--server", (home_.path() / "srv").string(), "--id", "demo",
              "--name", "Demo", "--version", version, "--description", "Ein kleines Spiel.", "--build",
              "linux=" + (home_.path() / "build").string(), "--exe", "linux=bin/spiel"});
  }
  fs::path marker() const { return home_.path() / "gestartet"; }

  std::string run_tool(std::vector<std::string> args) {
    const auto outcome = test::run_tool_command(std::move(args), {home_.path() / "tool-data", &clock_});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out;
  }

  // Runs frames until `done` holds, as the frame loop would.
  template <class Done>
  bool frames_until(App& app, Done done) {
    return wait_until([&] {
      app.begin_frame();
      if (const Notice* n = app.current_notice(); n && n->is_error && first_error_.empty()) first_error_ = n->text;
      return done();
    });
  }

  // "Starten" of the selected entry: waits for the marker of `version` and
  // for the play session to end.
  void start_and_wait(App& app, const std::string& version) {
    fs::remove(marker());
    app.library().start_selected();
    ASSERT_TRUE(wait_until([&] { return fs::exists(marker()) && read_text(marker()) == version; }));
    ASSERT_TRUE(frames_until(app, [&] { return !app.services().running_ids->lock()->contains("demo"); }));
  }

  std::string installed_version(const App& app) {
    const LibraryEntry* e = app.library().find_entry("demo");
    if (!e) return "(fehlt)";
    EXPECT_EQ(e->source, EntrySource::Installed);
    return e->version;
  }

  test::TempHome home_;
  test::FakeClock clock_;
  std::string public_key_;
  std::string first_error_;  // the first error notice a frame showed
};

TEST_F(WholeWay, FromTheServerToAStartedGameAndBack) {
  publish("1.0");
  // nginx's worker runs as another user: it must pass the private home.
  fs::permissions(home_.path(), fs::perms::others_exec, fs::perm_options::add);
  test::NginxServer http(home_.path() / "srv");
  ASSERT_TRUE(http.started()) << "nginx did not start";
  const fs::path games = home_.path() / "games";
  write_text(home_.data_dir() / "config.toml",
             "check_updates_on_start = false\nauto_install_updates = false\ninstall_dir = \"" + games.string() +
                 "\"\nservers = [\"" + http.base_url() + "\"]\ntrusted_keys = [\"" + public_key_ + "\"]\n");
  App app(AppContext{home_.data_dir(), [] {}, &clock_});
  ASSERT_TRUE(frames_until(app, [&] { return !app.library().scan_running(); }));
  EXPECT_EQ(installed_version(app), "(fehlt)");

  // The server tab offers the release.
  app.select_tab(Tab::Server);
  ASSERT_TRUE(frames_until(app, [&] { return !app.server().catalog_loading(); }));
  ServerView v = server_view(app.server());
  ASSERT_EQ(v.blocks.size(), 1u);
  ASSERT_FALSE(v.blocks[0].error) << *v.blocks[0].error;
  ASSERT_EQ(v.blocks[0].rows.size(), 1u);
  EXPECT_EQ(v.blocks[0].rows[0].id, "demo");
  EXPECT_EQ(v.blocks[0].rows[0].action_label, "Installieren");

  // "Installieren": the job runs to Done and the rescan lists the entry.
  app.server().install_from_server(http.base_url(), "demo");
  EXPECT_EQ(app.tab(), Tab::Downloads);
  ASSERT_TRUE(frames_until(app, [&] { return app.services().downloads->jobs().size() == 1; }));
  auto job = app.services().downloads->jobs()[0];
  ASSERT_TRUE(frames_until(app, [&] { return job->status().state == DownloadState::Done; }))
      << job->status().message;
  ASSERT_TRUE(frames_until(app, [&] { return installed_version(app) == "1.0" && !app.library().scan_running(); }));
  app.server().refresh_catalogs();
  ASSERT_TRUE(frames_until(app, [&] { return !app.server().catalog_loading(); }));
  v = server_view(app.server());
  ASSERT_EQ(v.blocks.size(), 1u);
  ASSERT_EQ(v.blocks[0].rows.size(), 1u);
  EXPECT_EQ(v.blocks[0].rows[0].action_label, "Installiert");

  // "Starten": the installed script runs and its play session ends.
  app.select_tab(Tab::Library);
  app.library().select_entry("demo");
  start_and_wait(app, "1.0");
  ASSERT_TRUE(app.services().inbox->notices().empty()) << app.services().inbox->notices().front().text;
  EXPECT_EQ(app.services().state->lock()->play.at("demo").launches, 1u);

  // A second version: "Nach Updates suchen", then "Update installieren".
  publish("2.0");
  app.library().start_update_checks("demo");
  ASSERT_TRUE(frames_until(app, [&] {
    const auto d = details_view(app.library());
    return d && d->update_row && d->update_row->install_enabled;
  }));
  EXPECT_EQ(details_view(app.library())->update_row->text, "Version 2.0 verfügbar");
  app.library().install_update("demo");
  ASSERT_TRUE(frames_until(app, [&] { return app.services().downloads->jobs().size() == 2u; }));
  job = app.services().downloads->jobs()[1];
  ASSERT_TRUE(frames_until(app, [&] { return job->status().state == DownloadState::Done; }))
      << job->status().message;
  ASSERT_TRUE(frames_until(app, [&] { return installed_version(app) == "2.0" && !app.library().scan_running(); }));
  EXPECT_FALSE(details_view(app.library())->update_row->install_shown);  // the status went with the install
  start_and_wait(app, "2.0");

  // "Vorherige Version" twice: back to 1.0 and forward to 2.0, each started.
  for (const char* expected : {"1.0", "2.0"}) {
    SCOPED_TRACE(expected);
    ASSERT_TRUE(details_view(app.library())->previous_version_shown);
    app.library().restore_previous_version("demo");
    ASSERT_TRUE(frames_until(app, [&] { return !app.library().scan_running(); }));
    EXPECT_EQ(installed_version(app), expected);
    start_and_wait(app, expected);
  }
  EXPECT_EQ(app.services().state->lock()->play.at("demo").launches, 4u);
  EXPECT_FALSE(fs::exists(games / "demo.swap"));

  // "Deinstallieren", answered yes: both versions go, and the entry with them.
  app.library().ask_uninstall("demo");
  EXPECT_TRUE(uninstall_question_text(app.library()));
  app.library().answer_uninstall(true);
  ASSERT_TRUE(frames_until(app, [&] { return installed_version(app) == "(fehlt)"; }));
  EXPECT_FALSE(fs::exists(games / "demo"));
  EXPECT_FALSE(fs::exists(games / "demo.old"));

  // Every fetch went to nginx: the catalog, both releases and their objects.
  const std::string log = read_text(http.access_log());
  for (const char* request : {"GET /catalog.json HTTP/1.1 200", "GET /demo/latest.json HTTP/1.1 200",
                              "GET /demo/latest.json.sig HTTP/1.1 200"})
    EXPECT_NE(log.find(request), std::string::npos) << request << " not in\n" << log;

  // No error notice on the whole way.
  app.begin_frame();
  EXPECT_EQ(first_error_, "");
  EXPECT_TRUE(app.services().inbox->notices().empty());
}

}  // namespace
}  // namespace ludorin

/*
 * Checks the server tab from the fetched catalogs to the shown blocks, and the way from its
 * install button to a queued job or a refusal. Most tests publish a signed demo release into a
 * folder with the tool's own code, enter that folder as a server, refresh and compare server_view
 * with what is expected. A refresh and an install finish in the background and their results are
 * taken by a frame, so the tests run frames until a condition holds instead of looking right after
 * the call. Servers and keys are set on the App's config directly and have to be there before the
 * refresh or install that needs them.
 */
#include "app/server_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "app/app.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/library_entries.h"
#include "support/local_http_server.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::Gate;
using test::installed;
using test::OpenAtEnd;
using test::wait_until;

class ServerTab : public ::testing::Test {
 protected:
  // Returns an App whose first scan has ended, with `library` as its entries. Servers and keys are
  // left to the test.
  std::unique_ptr<App> make_app(std::vector<LibraryEntry> library = {}) {
    AppContext context;
    context.data_dir = home_.data_dir();
    context.clock = &clock_;
    // Atomic, because a repaint can be asked for from a worker thread while the test reads the
    // count.
    context.repaint = [this] { ++repaints_; };
    context.scanner = [library](const Config&, std::stop_token) { return library; };
    auto app = std::make_unique<App>(context);
    EXPECT_TRUE(wait_until([&] {
      app->begin_frame();
      return !app->library().scan_running();
    }));
    // Set after the scan, so that installs go into the temporary home.
    app->services().config.install_dir = home_.path() / "games";
    return app;
  }

  // Refreshes and runs frames until the refresh has published.
  void refresh(App& app) {
    // The wait has to run frames, since a finished refresh shows when a frame takes it.
    app.server().refresh_catalogs();
    ASSERT_TRUE(wait_until([&] {
      app.begin_frame();
      return !app.server().catalog_loading();
    }));
  }

  // A folder server published by the tool's own code, with a Linux and a
  // Windows build of "demo"; returns the public key.
  std::string publish_demo(const std::string& version = "1.0") {
    // The sizes matter to the install test: "programm 1.0" has 12 bytes and "daten" 5, so the
    // Linux build is 17 bytes; "MZ" is 2.
    test::write_text(home_.path() / "build" / "bin" / "spiel", "programm " + version);
    test::write_text(home_.path() / "build" / "daten.txt", "daten");
    test::write_text(home_.path() / "win" / "Spiel.exe", "MZ");
    const std::string secret = (home_.path() / "secret.key").string();
    // The key is made once per test. A second publish signs with the same one, so a release that
    // replaces an earlier one still matches the trusted key.
    if (!std::filesystem::exists(secret)) {
      auto key = run_tool({"keygen", "--secret", secret});
      // The tool's output begins with the public key, 64 characters long.
      public_key_ = key.substr(0, 64);
    }
    run_tool({"publish", "--secret", secret, "--server", server_folder(), "--id", "demo", "--name", "Demo",
              "--version", version, "--description", "Ein kleines Spiel.", "--build",
              "linux=" + (home_.path() / "build").string(), "--exe", "linux=bin/spiel", "--build",
              "windows=" + (home_.path() / "win").string(), "--exe", "windows=Spiel.exe"});
    return public_key_;
  }
  std::string server_folder() const { return (home_.path() / "srv").string(); }

  std::string run_tool(std::vector<std::string> args) {
    // The tool gets a data folder of its own, apart from the App's, but the same clock.
    const auto outcome = test::run_tool_command(std::move(args), {home_.path() / "tool-data", &clock_});
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The tool's error
    // text goes into the failure message.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out;
  }

  // Frames until a notice is shown; returns it.
  std::optional<Notice> next_notice(App& app) {
    if (!wait_until([&] {
          app.begin_frame();
          return app.current_notice() != nullptr;
        }))
      return std::nullopt;
    // Returned as a copy, so the test can run more frames and still compare with it.
    return *app.current_notice();
  }

  // The Apps hold pointers to the clock and to this fixture. They are locals of the tests, so they
  // are gone before these members are destroyed.
  test::TempHome home_;
  test::FakeClock clock_;
  std::atomic<int> repaints_{0};
  std::string public_key_;
};

// Having no servers is not an error and gives no empty block either. The hint stands alone, as a
// warning about keys would be of no use yet.
TEST_F(ServerTab, WithoutServersOnlyTheHintShows) {
  auto app = make_app();
  refresh(*app);
  const ServerView v = server_view(app->server());
  EXPECT_EQ(v.no_server_text, kNoServerText);
  EXPECT_FALSE(v.key_warning);  // nothing but the hint, even without keys
  EXPECT_TRUE(v.blocks.empty());
}

// Listing a catalog needs no key, so a missing one is a warning and the rows stay usable. The
// refusal comes with the install, as ARefusedInstallNamesTheEntryAndStaysInItsRow shows.
TEST_F(ServerTab, WarnsWithoutKeysAndStillOffersTheButtons) {
  publish_demo();
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  refresh(*app);
  ServerView v = server_view(app->server());
  EXPECT_FALSE(v.no_server_text);
  EXPECT_EQ(v.key_warning, kNoKeyWarning);
  ASSERT_EQ(v.blocks.size(), 1u);
  ASSERT_EQ(v.blocks[0].rows.size(), 1u);
  EXPECT_TRUE(v.blocks[0].rows[0].enabled);

  app->services().config.trusted_keys = {public_key_};
  // The warning is worked out from the current config, so it goes without another refresh.
  EXPECT_FALSE(server_view(app->server()).key_warning);
}

// Five servers of which three fail, each in its own way. A failure must stay in its own block: the
// servers after it are still fetched, and no block changes its place.
TEST_F(ServerTab, OneBlockPerServerInConfiguredOrderWithErrorsInPlace) {
  publish_demo();
  test::write_text(home_.path() / "leer" / "catalog.json", R"({"games": []})");
  // The game has no version, which makes the whole catalog unreadable, not just this game.
  test::write_text(home_.path() / "kaputt" / "catalog.json", R"({"games": [{"id": "a", "name": "A"}]})");
  test::LocalHttpServer http;
  http.server().Get("/catalog.json", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  http.start();

  auto app = make_app();
  const std::string missing = (home_.path() / "fehlt").string();
  app->services().config.servers = {missing, server_folder(), home_.path().string() + "/leer", http.base_url() + "/",
                           (home_.path() / "kaputt").string()};
  app->services().config.trusted_keys = {std::string(64, '0')};
  refresh(*app);
  const ServerView v = server_view(app->server());
  ASSERT_EQ(v.blocks.size(), 5u);

  EXPECT_EQ(v.blocks[0].server, missing);
  ASSERT_TRUE(v.blocks[0].error);
  // Just the beginning is compared, since the rest is the system's own wording.
  EXPECT_TRUE(v.blocks[0].error->starts_with((home_.path() / "fehlt" / "catalog.json").string() + " nicht lesbar: "))
      << *v.blocks[0].error;
  EXPECT_TRUE(v.blocks[0].rows.empty());

  EXPECT_FALSE(v.blocks[1].error);
  // An error, an empty text and rows exclude each other in a block.
  EXPECT_FALSE(v.blocks[1].empty_text);
  ASSERT_EQ(v.blocks[1].rows.size(), 1u);
  const CatalogRow& demo = v.blocks[1].rows[0];
  EXPECT_EQ(demo.id, "demo");
  EXPECT_EQ(demo.name, "Demo");
  EXPECT_EQ(demo.description, "Ein kleines Spiel.");
  // The version comes first, then one badge per platform the release has a build for.
  EXPECT_EQ(demo.badges, (std::vector<Badge>{{"v1.0", kVersionBadgeColour},
                                             {"linux", kPlatformBadgeColour},
                                             {"windows", kPlatformBadgeColour}}));
  EXPECT_EQ(demo.action, CatalogAction::Install);
  EXPECT_EQ(demo.action_label, "Installieren");

  // A catalog without games was read successfully, so it gets a text of its own and no error.
  EXPECT_EQ(v.blocks[2].empty_text, kEmptyCatalogText);
  EXPECT_FALSE(v.blocks[2].error);

  // The server text stays as written; the fetch goes to the trimmed base.
  EXPECT_EQ(v.blocks[3].server, http.base_url() + "/");
  // The client's words are said in German, the original kept.
  EXPECT_EQ(v.blocks[3].error,
            http.base_url() + "/catalog.json: Datei auf dem Server nicht gefunden (http status: 404)");

  ASSERT_TRUE(v.blocks[4].error);
  // The column is left open, because it depends on how the JSON is laid out.
  EXPECT_TRUE(v.blocks[4].error->starts_with("missing field `version` at line 1 column ")) << *v.blocks[4].error;
}

TEST_F(ServerTab, ActionFollowsTheVersionOrderOfInstalledEntries) {
  struct Case {
    std::vector<LibraryEntry> library;
    const char* offered;
    CatalogAction expected;
  };
  // Missing parts count as zero, so 1.2 equals 1.2.0, and parts compare as numbers, so 1.10 is
  // newer than 1.2. An older offer shows as Installed: there is no way back from 2.0 to 1.9. The
  // suffixes differ: "-beta" on the same version is not newer, "-2" is.
  const Case cases[] = {
      {{}, "1.0", CatalogAction::Install},
      {{installed("demo", "1.2")}, "1.2.0", CatalogAction::Installed},
      {{installed("demo", "1.2")}, "1.10", CatalogAction::Update},
      {{installed("demo", "2.0")}, "1.9", CatalogAction::Installed},
      {{installed("demo", "1.2.0")}, "1.2.0-beta", CatalogAction::Installed},
      {{installed("demo", "1.2.0")}, "1.2.0-2", CatalogAction::Update},
      // Only what this program installed counts.
      {{installed("demo", "1.0", EntrySource::ProjectFolder)}, "2.0", CatalogAction::Install},
      {{installed("demo", "1.0", EntrySource::Manual)}, "2.0", CatalogAction::Install},
      {{installed("andere", "1.0")}, "1.0", CatalogAction::Install},
      // A later entry with the same id replaces an earlier one.
      {{installed("demo", "1.0"), installed("demo", "3.0")}, "2.0", CatalogAction::Installed},
      {{installed("demo", "3.0"), installed("demo", "1.0")}, "2.0", CatalogAction::Update},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    const CatalogEntry entry{.id = "demo", .name = "Demo", .version = c.offered};
    // Both functions work on plain values, so no server and no App is needed for the table.
    EXPECT_EQ(catalog_action(entry, installed_versions(c.library)), c.expected);
  }
  EXPECT_EQ(catalog_action_label(CatalogAction::Install), "Installieren");
  EXPECT_EQ(catalog_action_label(CatalogAction::Update), "Aktualisieren");
  EXPECT_EQ(catalog_action_label(CatalogAction::Installed), "Installiert");
}

// The installed version is looked up by id, not by the server it came from, so two servers
// offering the same id have to agree.
TEST_F(ServerTab, TheSameIdShowsTheSameStateOnEveryServer) {
  publish_demo("1.10");
  const auto second = home_.path() / "zweiter";
  // A plain copy is enough for a second server, because a release is nothing but files.
  std::filesystem::copy(server_folder(), second, std::filesystem::copy_options::recursive);
  auto app = make_app({installed("demo", "1.2")});
  app->services().config.servers = {server_folder(), second.string()};
  refresh(*app);
  const ServerView v = server_view(app->server());
  ASSERT_EQ(v.blocks.size(), 2u);
  for (const ServerBlock& b : v.blocks) {
    ASSERT_EQ(b.rows.size(), 1u);
    EXPECT_EQ(b.rows[0].action_label, "Aktualisieren");
    EXPECT_TRUE(b.rows[0].enabled);
  }
}

TEST_F(ServerTab, ButtonsAreDisabledWhileAJobForTheIdIsUnfinished) {
  publish_demo();
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  refresh(*app);
  auto job = std::make_shared<DownloadJob>("demo", "Demo 1.0", InstallRequest{}, 1);
  // Added after the refresh: the buttons follow the list of jobs at the moment the view is built,
  // not the one at the time of the fetch.
  app->services().downloads->add_job(job);
  // Another id's job does not matter.
  app->services().downloads->add_job(std::make_shared<DownloadJob>("andere", "Andere 1.0", InstallRequest{}, 2));
  // The four states of unfinished work block the button. The three final ones free it, so a failed
  // or cancelled install can be tried again.
  const std::pair<DownloadState, bool> cases[] = {
      {DownloadState::Waiting, false},  {DownloadState::Downloading, false}, {DownloadState::Paused, false},
      {DownloadState::Installing, false}, {DownloadState::Done, true},       {DownloadState::Failed, true},
      {DownloadState::Cancelled, true},
  };
  for (const auto& [state, enabled] : cases) {
    SCOPED_TRACE(static_cast<int>(state));
    // The job object is shared with the App, so no frame is needed before the view is asked.
    job->set_status({state, state == DownloadState::Failed ? "kaputt" : ""});
    EXPECT_EQ(server_view(app->server()).blocks.at(0).rows.at(0).enabled, enabled);
  }
}

// The server's handler blocks on a gate, which holds the first refresh in the middle for as long
// as the test needs to look at it.
TEST_F(ServerTab, OneRefreshRunsAtATimeAndResultsAppearTogether) {
  Gate gate;
  std::atomic<int> requests{0};
  test::LocalHttpServer http;
  http.server().Get("/catalog.json", [&](const httplib::Request&, httplib::Response& res) {
    // Counted before the gate, so a request that is still blocked shows too.
    ++requests;
    gate.wait();
    res.set_content(R"({"games": [{"id": "a", "name": "A", "version": "1"}]})", "application/json");
  });
  http.start();
  test::write_text(home_.path() / "srv2" / "catalog.json", R"({"games": []})");

  auto app = make_app();
  // Declared after the server and the App and so destroyed before them. If an assertion ends the
  // test early, the handler must not stay blocked while they shut down.
  OpenAtEnd open_at_end{gate};
  app->services().config.servers = {http.base_url(), (home_.path() / "srv2").string()};
  const int repaints_before = repaints_;
  app->server().refresh_catalogs();
  // The click itself asks for a repaint, so the spinner appears without waiting for other input.
  EXPECT_GT(repaints_, repaints_before);
  // One request is now inside the handler, so the refresh is certain to be under way and cannot
  // end yet.
  ASSERT_TRUE(wait_until([&] { return gate.waiting() == 1; }));
  EXPECT_TRUE(app->server().catalog_loading());

  // A second click, and entering the tab, while the first refresh runs.
  app->server().refresh_catalogs();
  app->select_tab(Tab::Server);
  app->begin_frame();
  ServerView v = server_view(app->server());
  // The second server is a local folder and needs no gate, yet its block is missing too: the
  // blocks are published together once the slowest server has answered.
  EXPECT_TRUE(v.spinner);
  EXPECT_TRUE(v.blocks.empty());  // the previous result: none yet

  const int repaints_waiting = repaints_;
  gate.open();
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    return !app->server().catalog_loading();
  }));
  // The end of the refresh asks for a repaint as well; otherwise the result would wait for the
  // next input.
  EXPECT_GT(repaints_, repaints_waiting);
  // Two clicks and one tab change made one request: the later ones were dropped, not queued.
  EXPECT_EQ(requests, 1);
  v = server_view(app->server());
  EXPECT_FALSE(v.spinner);
  ASSERT_EQ(v.blocks.size(), 2u);
  EXPECT_EQ(v.blocks[0].rows.size(), 1u);
  EXPECT_EQ(v.blocks[1].empty_text, kEmptyCatalogText);

  // Once it has ended, the next click refreshes again.
  refresh(*app);
  // The gate is still open, so this request passes straight through.
  EXPECT_EQ(requests, 2);
}

TEST_F(ServerTab, EnteringTheTabRefreshesOnlyFromAnotherTab) {
  publish_demo();
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  // The App starts on another tab, so this counts as entering and starts a refresh without a
  // click.
  app->select_tab(Tab::Server);
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    return !app->server().catalog_loading();
  }));
  EXPECT_EQ(server_view(app->server()).blocks.size(), 1u);

  // Removed on the server; staying on the tab keeps the old result.
  std::filesystem::remove(home_.path() / "srv" / "catalog.json");
  // Selecting the tab that is already open must fetch nothing. With the catalog deleted, a refresh
  // here would show up as an error in the block.
  app->select_tab(Tab::Server);
  EXPECT_FALSE(app->server().catalog_loading());
  EXPECT_FALSE(server_view(app->server()).blocks.at(0).error);
}

TEST_F(ServerTab, InstallQueuesTheReleaseShowsItsSizeAndSwitchesToDownloads) {
  const std::string key = publish_demo();
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  // The first entry is not a key at all. It must not keep the valid one after it from being tried.
  app->services().config.trusted_keys = {"kein Schlüssel", key};
  refresh(*app);

  const int repaints_before = repaints_;
  app->server().install_from_server(server_folder(), "demo");
  // The tab changes at once, before the release has been fetched and checked.
  EXPECT_EQ(app->tab(), Tab::Downloads);
  EXPECT_GT(repaints_, repaints_before);
  // The notice with the size comes once the release is known, which takes some frames.
  auto notice = next_notice(*app);
  ASSERT_TRUE(notice);
  EXPECT_FALSE(notice->is_error);
  // The build of this system: "programm 1.0" and "daten", or "MZ".
  const bool windows = platform::kThisOs == platform::Os::Windows;
  // The size covers the files that still have to be fetched: 12 + 5 bytes for the Linux build, 2
  // for the Windows one.
  EXPECT_EQ(notice->text, windows ? "Demo: 2 B werden geladen" : "Demo: 17 B werden geladen");
  auto jobs = app->services().downloads->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]->id, "demo");
  // The job keeps the server as it was entered.
  EXPECT_EQ(jobs[0]->request()->server_text, server_folder());
  EXPECT_TRUE(jobs[0]->request()->keep_previous);
  // The job works by itself and its status is read directly, so no frames are run here.
  ASSERT_TRUE(wait_until([&] { return jobs[0]->status().state == DownloadState::Done; }))
      << jobs[0]->status().message;
  if (windows) EXPECT_EQ(test::read_text(home_.path() / "games" / "demo" / "Spiel.exe"), "MZ");
  else EXPECT_EQ(test::read_text(home_.path() / "games" / "demo" / "bin" / "spiel"), "programm 1.0");

  // The same release again: everything is present, nothing to fetch.
  app->server().install_from_server(server_folder(), "demo");
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    // The first notice may still be showing, so the wait needs both the second job and a text that
    // differs from the first.
    return app->services().downloads->jobs().size() == 2 && app->current_notice()->text != notice->text;
  }));
  EXPECT_EQ(app->current_notice()->text, "Demo: 0 B werden geladen");
}

// A server that now signs an older release than before (a replay, a stale
// mirror) is not followed back by "Installieren" either.
TEST_F(ServerTab, AnOlderReleaseThanSeenBeforeIsRefused) {
  const std::string key = publish_demo("2.0");
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  app->services().config.trusted_keys = {key};
  refresh(*app);
  app->server().install_from_server(server_folder(), "demo");
  // Waits for a notice about the entry, good or bad. The next line then tells them apart and
  // prints the reason if the install was refused.
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    return app->current_notice() && app->current_notice()->text.starts_with("Demo: ");
  }));
  ASSERT_FALSE(app->current_notice()->is_error) << app->current_notice()->text;

  // Replaces the release by an older one, signed with the same key. The signature is valid, so the
  // version is the sole reason left to refuse it.
  publish_demo("1.0");
  refresh(*app);
  app->server().install_from_server(server_folder(), "demo");
  // The notice of the first install may still be current, so the wait is for an error, not for any
  // notice.
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    return app->current_notice()->is_error;
  }));
  EXPECT_EQ(app->current_notice()->text, "Demo: Installation abgelehnt: Server liefert eine ältere Version als zuvor (1.0)");
  // The one job is that of the first install: the refusal came before anything was queued.
  EXPECT_EQ(app->services().downloads->jobs().size(), 1u);
}

// A refused install names the entry, says "Installation abgelehnt" (or
// "Update abgelehnt" for an installed entry), and the reason stays in the
// entry's row until the next refresh.
TEST_F(ServerTab, ARefusedInstallNamesTheEntryAndStaysInItsRow) {
  const std::string key = publish_demo();
  // A release without a signature file, in a folder the catalog does not list. It covers the
  // missing signature and the missing name together.
  test::write_text(home_.path() / "srv" / "ohne" / "latest.json", "{}");
  struct Case {
    std::vector<std::string> keys;
    const char* id;
    bool installed;
    std::string notice;  // its beginning
  };
  const std::string mismatch = "Signatur passt zu keinem vertrauenswürdigen Schlüssel";
  // The cases fail at different points: no key entered, a key that does not match, and no
  // signature to check. The third differs from the second just in that the entry is installed,
  // which turns "Installation" into "Update".
  const Case cases[] = {
      {{}, "demo", false, "Demo: Installation abgelehnt: Kein vertrauenswürdiger Schlüssel eingetragen (Einstellungen > Sicherheit)"},
      {{std::string(64, 'a')}, "demo", false, "Demo: Installation abgelehnt: " + mismatch},
      {{std::string(64, 'a')}, "demo", true, "Demo: Update abgelehnt: " + mismatch},
      // Not in the catalog: the id names it.
      {{std::string(64, 'a')}, "ohne", false,
       "ohne: Installation abgelehnt: Signatur fehlt (latest.json.sig): " +
           (home_.path() / "srv" / "ohne" / "latest.json.sig").string() + " nicht lesbar: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // Version 0.9 is older than the published 1.0, so the button would offer an update.
    LibraryEntry installed{.id = "demo", .name = "Demo", .version = "0.9"};
    installed.source = EntrySource::Installed;
    // A new App for each case, so no notice or refusal is left over from the case before.
    auto app = make_app(c.installed ? std::vector<LibraryEntry>{installed} : std::vector<LibraryEntry>{});
    app->services().config.servers = {server_folder()};
    app->services().config.trusted_keys = c.keys;
    refresh(*app);
    app->server().install_from_server(server_folder(), c.id);
    EXPECT_EQ(app->tab(), Tab::Downloads);
    auto notice = next_notice(*app);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->is_error);
    EXPECT_TRUE(notice->text.starts_with(c.notice)) << notice->text;
    EXPECT_TRUE(app->services().downloads->jobs().empty());
    // The reason is what follows "abgelehnt: ", which is 11 characters long. That holds for both
    // the "Installation" and the "Update" wording. The row shows the reason without the name,
    // which stands beside it anyway.
    const std::string reason = c.notice.substr(c.notice.find("abgelehnt: ") + 11);
    // The refusal is waited for separately, so the test does not rely on it arriving in the same
    // frame as the notice.
    ASSERT_TRUE(wait_until([&] {
      app->begin_frame();
      return app->server().install_refusal(server_folder(), c.id).has_value();
    }));
    EXPECT_TRUE(app->server().install_refusal(server_folder(), c.id)->starts_with(reason));
    // "ohne" is not in the catalog and has no row, so its refusal can be asked for just by server
    // and id.
    if (std::string(c.id) == "demo") {
      const auto rows = server_view(app->server()).blocks.at(0).rows;
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_TRUE(rows[0].refusal && rows[0].refusal->starts_with(reason));
    }
    // Coming to the server tab to look keeps it; "Aktualisieren" drops it.
    app->select_tab(Tab::Server);
    // Coming from the downloads tab starts a refresh by itself. It has to end before the check,
    // which shows that this kind of refresh keeps the refusal while the explicit one below drops
    // it.
    ASSERT_TRUE(wait_until([&] {
      app->begin_frame();
      return !app->server().catalog_loading();
    }));
    EXPECT_TRUE(app->server().install_refusal(server_folder(), c.id));
    refresh(*app);
    EXPECT_FALSE(app->server().install_refusal(server_folder(), c.id));
  }
  (void)key;
}

// "Installieren" switches to the downloads tab, whose "Abbrechen" may lie
// where the button was: the second click of a double click reaches nothing.
TEST_F(ServerTab, TheRestOfADoubleClickOnInstallDoesNothing) {
  const std::string key = publish_demo();
  auto app = make_app();
  app->services().config.servers = {server_folder()};
  app->services().config.trusted_keys = {key};
  refresh(*app);
  // The filter takes the state of the button and returns what the window should see. The first
  // press and its release pass unchanged.
  EXPECT_TRUE(app->filter_mouse_button(true));
  EXPECT_FALSE(app->filter_mouse_button(false));
  app->server().install_from_server(server_folder(), "demo");  // on the release of the first click
  clock_.advance(std::chrono::milliseconds(120));
  // 120 ms after the install the press is reported as not pressed, so the downloads tab never sees
  // the second click.
  EXPECT_FALSE(app->filter_mouse_button(true));
  EXPECT_FALSE(app->filter_mouse_button(false));
  clock_.advance(std::chrono::milliseconds(500));
  // 620 ms after the install a press counts again: the block ends by itself and needs no other
  // event.
  EXPECT_TRUE(app->filter_mouse_button(true));
}

}  // namespace
}  // namespace ludorin

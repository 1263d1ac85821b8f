// The update check of installed entries: statuses from a real server, the
// update row built from them, automatic installation and "Update
// installieren".
#include "app/update_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "app/app.h"
#include "app/library_view.h"
#include "app/update_row.h"
#include "platform/system.h"
#include "support/app_harness.h"
#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/local_http_server.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::Gate;
using test::OpenAtEnd;
using test::wait_until;
using Kind = UpdateStatus::Kind;

// Calls update_row() directly, without an App, so a status and the busy flag are the sole inputs.
// Whole rows are compared: a field a case doesn't name must keep its default, so a stray spinner,
// note or colour fails the test as well.
TEST(UpdateRowView, EachStatus) {
  Release release;
  release.version = "1.0.1";
  release.notes = "Schneller laden.";
  struct Case {
    const char* name;
    std::optional<UpdateStatus> status;
    bool busy;
    UpdateRow expected;
  };
  // Busy changes nothing but install_enabled: the button of an available release stays visible and
  // is greyed out, with the same text and notes. No status at all gives a default row, which is
  // what an entry nobody has checked yet shows.
  const Case cases[] = {
      {"none", std::nullopt, false, {}},
      {"checking", UpdateStatus{Kind::Checking}, false, {.spinner = true, .text = "Suche nach Updates …"}},
      {"up to date", UpdateStatus{Kind::UpToDate}, false, {.text = "Aktuell"}},
      {"available",
       UpdateStatus{Kind::Available, "srv", "", std::make_shared<const Release>(release)},
       false,
       {.text = "Version 1.0.1 verfügbar", .strong = true, .install_shown = true, .install_enabled = true,
        .notes = "Schneller laden."}},
      {"available while busy",
       UpdateStatus{Kind::Available, "srv", "", std::make_shared<const Release>(release)},
       true,
       {.text = "Version 1.0.1 verfügbar", .strong = true, .install_shown = true, .install_enabled = false,
        .notes = "Schneller laden."}},
      {"failed",
       UpdateStatus{Kind::CheckFailed, "", "Signatur fehlt (latest.json.sig): weg"},
       false,
       {.text = "Update-Prüfung fehlgeschlagen: Signatur fehlt (latest.json.sig): weg",
        .colour = Rgb{255, 128, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(update_row(c.status, c.busy), c.expected);
  }
}

// Builds an installed, project or manual entry whose name equals its id. Without a server the
// update source stays unset, which is how the checks tell that there is nothing to ask.
LibraryEntry entry(std::string id, std::string version, EntrySource source, std::optional<std::string> server) {
  LibraryEntry e;
  e.id = id;
  e.name = id;
  e.version = std::move(version);
  e.source = source;
  if (server) e.update = UpdateSource{*server};
  return e;
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  // The first scan delivers `library`; `config` adds lines to config.toml.
  std::unique_ptr<App> make_app(std::vector<LibraryEntry> library, const std::string& config = "",
                                bool check_on_start = false) {
    test::write_text(home_.data_dir() / "config.toml",
                     std::string("check_updates_on_start = ") + (check_on_start ? "true" : "false") +
                         "\ninstall_dir = '" + (home_.path() / "games").string() + "'\n" + config);
    auto app = test::start_app(test::app_context(home_.data_dir(), clock_, std::move(library), [this] { ++repaints_; }));
    app->library().select_entry("demo");
    return app;
  }

  // A folder server with release `version` of "demo", published by the
  // tool's own code for `platform`; returns the public key.
  std::string publish(const std::string& version, const std::string& notes = "",
                      const std::string& platform = std::string(platform::os_key(platform::kThisOs))) {
    // The content names the version, so an installed copy can be told apart from another release.
    test::write_text(home_.path() / "build" / "bin" / "spiel", "programm " + version);
    const std::string secret = (home_.path() / "secret.key").string();
    // The key pair is made on the first call and reused by later ones, so public_key_ stays valid
    // for everything published in a test. The tool's output begins with the 64 characters of the
    // key; what follows, such as the line end, is cut off.
    if (!std::filesystem::exists(secret)) public_key_ = run_tool({"keygen", "--secret", secret}).substr(0, 64);
    // The exe is given relative to the build folder: "bin/spiel" below build/ ends up as bin/spiel
    // below the entry's install folder.
    std::vector<std::string> args{"publish", "--secret", secret, "--server", server_folder(), "--id", "demo",
                                  "--name", "Demo", "--version", version, "--build",
                                  platform + "=" + (home_.path() / "build").string(), "--exe",
                                  platform + "=bin/spiel"};
    if (!notes.empty()) args.insert(args.end(), {"--notes", notes});
    // A key no player's program looks for, to stand for a release without
    // a build for this system.
    if (platform != "windows" && platform != "linux") args.push_back("--allow-platform");
    run_tool(args);
    return public_key_;
  }
  std::string server_folder() const { return (home_.path() / "srv").string(); }

  std::string run_tool(std::vector<std::string> args) {
    // The tool runs inside the test process with a data folder of its own, apart from the App's,
    // and on the same fake clock. A failure is reported with the tool's error text, and the output
    // is still returned.
    const auto outcome = test::run_tool_command(std::move(args), {home_.path() / "tool-data", &clock_});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out;
  }

  // Frames until no check of "demo" runs any more; returns its row.
  UpdateRow settled_row(App& app) {
    // A check must have been started before, otherwise no status ever comes and the wait runs out.
    // Results are taken in by begin_frame(), so waiting without frames would not end either.
    EXPECT_TRUE(wait_until([&] {
      app.begin_frame();
      const auto s = app.library().update_status("demo");
      return s && s->kind != Kind::Checking;
    }));
    const auto v = details_view(app.library());
    EXPECT_TRUE(v && v->update_row);
    // The expectation above doesn't stop the function, so a missing row yields an empty one
    // instead of dereferencing nothing; the caller's comparison then fails too.
    return v && v->update_row ? *v->update_row : UpdateRow{};
  }

  test::TempHome home_;
  test::FakeClock clock_;
  std::atomic<int> repaints_{0};
  std::string public_key_;
};

TEST_F(UpdateCheckTest, StatusByVersionOrderAndSignature) {
  struct Case {
    const char* installed;
    const char* offered;
    bool trusted;
    std::string text;
  };
  // Versions are compared by their numbers, not as text: 1.10 is newer than 1.9 although "1.10"
  // sorts first, and 1.0.0 equals 1.0 because a missing part counts as zero.
  const Case cases[] = {
      {"1.0", "1.0.0", true, "Aktuell"},
      {"1.0", "0.9", true, "Aktuell"},  // no downgrade
      {"1.0", "1.0.1", true, "Version 1.0.1 verfügbar"},
      {"1.9", "1.10", true, "Version 1.10 verfügbar"},
      {"1.0", "1.0.1", false,
       "Update-Prüfung fehlgeschlagen: Signatur passt zu keinem vertrauenswürdigen Schlüssel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " against " + c.offered);
    std::filesystem::remove_all(server_folder());
    // Each case is a new server: nothing it served before is remembered.
    std::filesystem::remove(DataDir(home_.data_dir()).releases_seen_path());
    const std::string key = publish(c.offered);
    auto app = make_app({entry("demo", c.installed, EntrySource::Installed, server_folder())});
    // The keys are changed in the live config after the start, which is early enough because the
    // check begins below. The wrong key is one of the right length, so the check gets as far as
    // comparing signatures instead of stopping for want of a key.
    app->services().config.trusted_keys = {c.trusted ? key : std::string(64, 'a')};
    // Taken before the check starts, so the later comparison shows that the check itself asked for
    // a repaint; without one, a window that draws on demand would not show the result.
    const int before = repaints_;
    app->library().start_update_checks("demo");
    const UpdateRow row = settled_row(*app);
    EXPECT_EQ(row.text, c.text);
    EXPECT_EQ(row.install_shown, c.text.starts_with("Version"));
    EXPECT_GT(repaints_, before);
    EXPECT_TRUE(app->services().downloads->jobs().empty());  // automatic installation is off
  }
}

// The offered release is newer and properly signed, yet with no trusted key the check must fail
// rather than accept it unverified.
TEST_F(UpdateCheckTest, WithoutKeysEveryCheckFails) {
  publish("2.0");
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder())});
  app->library().start_update_checks("demo");
  EXPECT_EQ(settled_row(*app).text,
            "Update-Prüfung fehlgeschlagen: "
            "Kein vertrauenswürdiger Schlüssel eingetragen (Einstellungen > Sicherheit)");
}

TEST_F(UpdateCheckTest, StartupCheckCoversOnlyInstalledEntriesWithAServer) {
  const std::string key = publish("1.0.1", "Neue Level.");
  // The three others are left out for different reasons: "ohne" has no server, "projekt" has one
  // but is a project folder, "hand" is a manual entry. The key is in the file and not set
  // afterwards, since the startup check begins inside make_app().
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder()),
                       entry("ohne", "1.0", EntrySource::Installed, std::nullopt),
                       entry("projekt", "1.0", EntrySource::ProjectFolder, server_folder()),
                       entry("hand", "", EntrySource::Manual, std::nullopt)},
                      "trusted_keys = [\"" + key + "\"]\n", true);
  const UpdateRow row = settled_row(*app);
  EXPECT_EQ(row.text, "Version 1.0.1 verfügbar");
  EXPECT_EQ(row.notes, "Neue Level.");
  EXPECT_EQ(ids_with_update(app->library()), std::set<std::string>{"demo"});
  const auto statuses = app->library().update_statuses();
  // One status in total, so the entries left out did not even get a failed one.
  EXPECT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses.at("demo").server, server_folder());

  // "Nach Updates suchen" on an entry without a server does nothing.
  app->library().start_update_checks("ohne");
  EXPECT_EQ(app->library().update_statuses().size(), 1u);
  app->library().select_entry("ohne");
  const auto v = details_view(app->library());
  ASSERT_TRUE(v && v->update_row);
  EXPECT_EQ(*v->update_row, UpdateRow{});  // only the button
}

TEST_F(UpdateCheckTest, AutomaticInstallQueuesTheNewerRelease) {
  publish("1.0.1");
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder())},
                      "auto_install_updates = true\n");
  app->services().config.trusted_keys = {public_key_};
  app->library().start_update_checks("demo");
  EXPECT_EQ(settled_row(*app).text, "Version 1.0.1 verfügbar");
  // Read without waiting: the job is queued in the same frame that takes in the result of the
  // check, and settled_row() returns right after that frame.
  const auto jobs = app->services().downloads->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]->name(), "Demo 1.0.1");
  EXPECT_EQ(jobs[0]->request()->server_text, server_folder());
  // No frames are drawn in this wait, so the download has to finish without the help of the UI
  // loop.
  ASSERT_TRUE(wait_until([&] { return jobs[0]->status().state == DownloadState::Done; }))
      << jobs[0]->status().message;
  EXPECT_EQ(test::read_text(home_.path() / "games" / "demo" / "bin" / "spiel"), "programm 1.0.1");
  // The frame that sees the install clears every status.
  app->begin_frame();
  EXPECT_TRUE(app->library().update_statuses().empty());
}

TEST_F(UpdateCheckTest, AutomaticInstallWaitsWhileTheProgramRuns) {
  publish("1.0.1");
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder())},
                      "auto_install_updates = true\n");
  app->services().config.trusted_keys = {public_key_};
  // Marked as running before the check starts, so that its result already meets a running program.
  app->services().running_ids->lock()->insert("demo");
  app->library().start_update_checks("demo");
  UpdateRow row = settled_row(*app);
  EXPECT_EQ(row.text, "Version 1.0.1 verfügbar");
  EXPECT_FALSE(row.install_enabled);
  EXPECT_TRUE(app->services().downloads->jobs().empty());
  app->library().install_update("demo");  // the disabled button's action does nothing either
  EXPECT_TRUE(app->services().downloads->jobs().empty());

  // The row is worked out anew from the present state on each call, so the button comes back
  // without another check or frame.
  app->services().running_ids->lock()->erase("demo");
  EXPECT_TRUE(details_view(app->library())->update_row->install_enabled);
}

TEST_F(UpdateCheckTest, InstallUpdateQueuesTheKeptRelease) {
  publish("1.0.1", "Neue Level.");
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder())});
  app->services().config.trusted_keys = {public_key_};
  app->library().start_update_checks("demo");
  ASSERT_TRUE(settled_row(*app).install_enabled);

  // While a job of the entry is unfinished the button is disabled and does nothing.
  auto other = std::make_shared<DownloadJob>("demo", "Demo 1.0", InstallRequest{}, 99);
  app->services().downloads->add_job(other);
  EXPECT_FALSE(details_view(app->library())->update_row->install_enabled);
  app->library().install_update("demo");
  EXPECT_EQ(app->services().downloads->jobs().size(), 1u);
  other->set_status({DownloadState::Cancelled, ""});
  app->services().downloads->remove_finished();
  EXPECT_TRUE(details_view(app->library())->update_row->install_enabled);

  // Gone from the server: the release kept from the check still installs.
  std::filesystem::remove_all(server_folder() + "/demo/latest.json");
  const int before = repaints_;
  app->library().install_update("demo");
  EXPECT_GT(repaints_, before);
  // Planned off the UI thread, then queued.
  ASSERT_TRUE(wait_until([&] { return app->services().downloads->jobs().size() == 1u; }));
  auto jobs = app->services().downloads->jobs();
  EXPECT_EQ(jobs[0]->name(), "Demo 1.0.1");
  EXPECT_EQ(app->tab(), Tab::Library);  // no change of tab
  app->begin_frame();
  EXPECT_EQ(app->current_notice(), nullptr);  // and no notice
  ASSERT_TRUE(wait_until([&] { return jobs[0]->status().state == DownloadState::Done; }))
      << jobs[0]->status().message;
}

TEST_F(UpdateCheckTest, InstallUpdateThatCannotBePlannedShowsTheError) {
  publish("2.0", "", "amiga");
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, server_folder())},
                      "auto_install_updates = true\n");
  app->services().config.trusted_keys = {public_key_};
  app->library().start_update_checks("demo");
  // Automatic installation drops the failure silently.
  EXPECT_EQ(settled_row(*app).text, "Version 2.0 verfügbar");
  EXPECT_TRUE(app->services().downloads->jobs().empty());
  app->begin_frame();
  EXPECT_EQ(app->current_notice(), nullptr);

  app->library().install_update("demo");
  ASSERT_TRUE(wait_until([&] {
    app->begin_frame();
    return app->current_notice() != nullptr;
  }));
  EXPECT_TRUE(app->current_notice()->is_error);
  EXPECT_EQ(app->current_notice()->text, "Demo: Update abgelehnt: Kein Build für dieses Betriebssystem auf dem Server");
  EXPECT_EQ(app->library().update_status("demo")->kind, Kind::Available);
  EXPECT_TRUE(app->services().downloads->jobs().empty());
}

TEST_F(UpdateCheckTest, TheCheckThatEndsLastDecides) {
  const std::string key = publish("1.0.1");
  // Declared before the server and the App, because the request handler uses both by reference and
  // must not outlive them.
  Gate gate;
  std::atomic<int> requests{0};
  test::LocalHttpServer http;
  // The first request is held and then fails; the second is answered at once.
  http.server().Get(R"(/demo/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    // The count goes up for latest.json alone, since the && stops at other names such as the
    // signature. The first check thus gets 1 and is held, the second gets 2 and is served from the
    // published folder.
    if (req.matches[1] == "latest.json" && ++requests == 1) {
      gate.wait();
      res.status = 404;
      return;
    }
    res.set_content(test::read_text(server_folder() + "/demo/" + std::string(req.matches[1])),
                    "application/octet-stream");
  });
  http.start();
  auto app = make_app({entry("demo", "1.0", EntrySource::Installed, http.base_url())});
  // Declared last, so it is destroyed first: if an ASSERT leaves the test early, the held request
  // is let go before the App and the server shut down.
  OpenAtEnd open_at_end{gate};
  app->services().config.trusted_keys = {key};

  app->library().start_update_checks("demo");
  // Makes sure the first check is the one held. If the second were started earlier, either could
  // arrive first.
  ASSERT_TRUE(wait_until([&] { return gate.waiting() == 1; }));
  app->begin_frame();
  auto v = details_view(app->library());
  ASSERT_TRUE(v && v->update_row);
  EXPECT_TRUE(v->update_row->spinner);
  EXPECT_EQ(v->update_row->text, "Suche nach Updates …");

  app->library().start_update_checks("demo");  // pressed again while the first waits
  auto status_comes = [&](Kind kind) {
    return wait_until([&] {
      app->begin_frame();
      return app->library().update_status("demo")->kind == kind;
    });
  };
  // The newer result has to be seen before the gate opens; only then does the late failure of the
  // older check replace something, Available by CheckFailed.
  ASSERT_TRUE(status_comes(Kind::Available));
  gate.open();
  ASSERT_TRUE(status_comes(Kind::CheckFailed));
  EXPECT_EQ(app->library().update_status("demo")->error, http.base_url() + "/demo/latest.json: http status: 404");
}

}  // namespace
}  // namespace ludorin

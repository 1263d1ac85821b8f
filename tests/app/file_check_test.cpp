// "Dateien prüfen", "Reparieren" and the update offered instead, through App
// without a window: a release installed from a signed HTTP server that logs
// every request, checked and repaired on real folders.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

#include "app/app.h"
#include "app/file_check_row.h"
#include "app/library_view.h"
#include "download/signed_release_server.h"
#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using Phase = FileCheck::Phase;
using test::read_text;
using test::write_text;

}  // namespace

// Failures name the fields, not the bytes.
void PrintTo(const FileCheckRow& r, std::ostream* os) {
  *os << "{check " << r.check_shown << r.check_enabled << ", progress '" << r.progress_text << "' " << r.progress
      << ", cancel " << r.cancel_shown << r.cancel_enabled << ", result '" << r.result_text << "' "
      << r.result_colour.has_value() << ", lines " << r.lines.size() << ", extra '" << r.extra_text << "', repair "
      << r.repair_shown << r.repair_enabled << ", planning " << r.planning << ", refusal '" << r.refusal
      << "', update " << r.update_shown << r.update_enabled << "}";
}

namespace {

// file_check_row turns a check and two flags into what the details page shows, without an App. The
// second argument means an unfinished job of the entry, the third that the game is running.
TEST(FileCheckRowView, EachPhase) {
  InstallCheck whole;
  whole.version = "1.1";
  InstallCheck damaged = whole;
  // One changed and two missing paths make the "3 Dateien beschädigt" below. The number comes from
  // these lists and not from the damaged entries, of which there are two here. The escape
  // character in a missing path checks that names are shown escaped.
  damaged.changed = {"daten/a.dat"};
  damaged.missing = {"daten/b.dat", "daten/\x1b.dat"};
  damaged.extra = {"spielstand.sav", "notizen.txt"};
  damaged.damaged = {FileEntry{"daten/a.dat", 1, "a"}, FileEntry{"daten/b.dat", 1, "b"}};
  const auto with = [](Phase phase, InstallCheck result, std::string refusal = "", bool update = false) {
    FileCheck c;
    c.phase = phase;
    c.result = std::move(result);
    c.repair_refusal = std::move(refusal);
    c.update_offered = update;
    return c;
  };
  FileCheck checking;
  // 171 of 400 is 42.75 percent, shown as 42. The bar is expected at 0.42 as well, so it follows
  // the whole percent and never disagrees with the text.
  checking.progress->total = 400;
  checking.progress->done = 171;
  FileCheck cancelling;
  // Its total is still 0, so this case also covers the percentage before the first report: 0 % and
  // no division by zero.
  cancelling.cancelling = true;
  FileCheck failed;
  failed.phase = Phase::Failed;
  failed.failure = "Kein lesbarer Installationsindex in /spiele/demo";
  const std::vector<std::string> damaged_lines{"Verändert: daten/a.dat", "Fehlt: daten/b.dat", "Fehlt: daten/\\u001b.dat"};
  const std::string two_extra = "2 zusätzliche Dateien (etwa Spielstände) bleiben unberührt.";
  const std::string outdated = "Server bietet Version 1.1 nicht mehr an (aktuell 1.2) – bitte normal aktualisieren";

  struct Case {
    const char* name;
    std::optional<FileCheck> check;
    bool busy, running;
    FileCheckRow expected;
  };
  // The expected rows name only the fields that differ from a default row, which has the check
  // button shown and enabled and everything else off. An unfinished job disables both checking and
  // repairing, because both concern the folder it will change. A running game leaves the check
  // available and disables only repair and update. When an update is offered it takes the place of
  // the repair button.
  const Case cases[] = {
      {"none", std::nullopt, false, false, {}},
      {"none while a job of the entry is unfinished", std::nullopt, true, false, {.check_enabled = false}},
      {"none while it runs", std::nullopt, false, true, {}},
      {"checking",
       checking,
       false,
       false,
       {.check_shown = false, .progress_text = "Prüfe Dateien … 42 %", .progress = 0.42f, .cancel_shown = true,
        .cancel_enabled = true}},
      {"cancelling",
       cancelling,
       false,
       false,
       {.check_shown = false, .progress_text = "Prüfe Dateien … 0 %", .cancel_shown = true}},
      {"failed",
       failed,
       false,
       false,
       {.result_text = "Prüfung fehlgeschlagen: Kein lesbarer Installationsindex in /spiele/demo",
        .result_colour = kNoticeErrorColour}},
      {"whole", with(Phase::Checked, whole), false, false, {.result_text = "Alle Dateien sind unverändert."}},
      {"damaged",
       with(Phase::Checked, damaged),
       false,
       false,
       {.result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour, .lines = damaged_lines,
        .extra_text = two_extra, .repair_shown = true, .repair_enabled = true}},
      {"damaged while it runs",
       with(Phase::Checked, damaged),
       false,
       true,
       {.result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour, .lines = damaged_lines,
        .extra_text = two_extra, .repair_shown = true}},
      {"damaged while a job of the entry is unfinished",
       with(Phase::Checked, damaged),
       true,
       false,
       {.check_enabled = false, .result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour,
        .lines = damaged_lines, .extra_text = two_extra, .repair_shown = true}},
      {"planning the repair",
       with(Phase::Planning, damaged),
       false,
       false,
       {.check_shown = false, .result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour,
        .lines = damaged_lines, .extra_text = two_extra, .planning = true}},
      {"repair refused",
       with(Phase::Checked, damaged, "Reparatur nicht möglich: Kein Update-Server für demo eingetragen"),
       false,
       false,
       {.result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour, .lines = damaged_lines,
        .extra_text = two_extra, .repair_shown = true, .repair_enabled = true,
        .refusal = "Reparatur nicht möglich: Kein Update-Server für demo eingetragen"}},
      {"a newer version served",
       with(Phase::Checked, damaged, outdated, true),
       false,
       false,
       {.result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour, .lines = damaged_lines,
        .extra_text = two_extra, .refusal = outdated, .update_shown = true, .update_enabled = true}},
      {"a newer version served while it runs",
       with(Phase::Checked, damaged, outdated, true),
       false,
       true,
       {.result_text = "3 Dateien beschädigt:", .result_colour = kNoticeErrorColour, .lines = damaged_lines,
        .extra_text = two_extra, .refusal = outdated, .update_shown = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null pointer stands for an entry that has not been checked.
    EXPECT_EQ(file_check_row(c.check ? &*c.check : nullptr, c.busy, c.running), c.expected);
  }
}

TEST(FileCheckRowView, LongListsAreCutAndOneExtraFileIsSaidInTheSingular) {
  FileCheck c;
  c.phase = Phase::Checked;
  // Fifteen paths exceed the limit by three: the first kListedPathsMax are listed, and one more
  // line counts the rest. The heading still gives all 15.
  for (int i = 0; i < 15; ++i) c.result.missing.push_back("f" + std::to_string(i));
  c.result.extra = {"spielstand.sav"};
  const FileCheckRow row = file_check_row(&c, false, false);
  ASSERT_EQ(row.lines.size(), kListedPathsMax + 1);
  EXPECT_EQ(row.lines.front(), "Fehlt: f0");
  EXPECT_EQ(row.lines.back(), "… und 3 weitere");
  EXPECT_EQ(row.result_text, "15 Dateien beschädigt:");
  EXPECT_EQ(row.extra_text, "1 zusätzliche Datei (etwa ein Spielstand) bleibt unberührt.");
}

TEST(FileCheckRowView, RepairQueuedNotice) {
  // Singular or plural follows the number of files; the byte count of 3 is the same in both calls
  // to show that it plays no part.
  EXPECT_EQ(repair_queued_text("Demo", 1, 3), "Demo: 1 Datei wird neu geladen (3 B)");
  EXPECT_EQ(repair_queued_text("Demo", 2, 3), "Demo: 2 Dateien werden neu geladen (3 B)");
}

// Each test starts with version 1.1 of "demo" installed through the App from a signed server, with
// its entry selected. The install is therefore already job 0 in the download list and has fetched
// each object once, which the counts in the tests build on.
class FileCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config config = default_config(home_.data_dir());
    config.install_dir = games_;
    // Without the server's key among the trusted ones the install below would be refused.
    config.trusted_keys = {server_.public_key()};
    // An update check at start would send requests of its own and could change the entry while a
    // test looks at it.
    config.check_updates_on_start = false;
    ASSERT_TRUE(save_config(DataDir(home_.data_dir()), config));
    server_.publish("demo", "1.1", files_);
    AppContext context{home_.data_dir(), [this] { ++repaints_; }, &clock_};
    // The real check, held at its first report while a test holds it.
    context.install_checker = [this](const fs::path& folder, const CheckControl& control) {
      // The control is copied so that its progress callback can be replaced while the rest, such
      // as the way to cancel, stays the App's own.
      CheckControl held = control;
      if (test::Gate* gate = hold_.load())
        held.progress = [gate, &control, first = true](std::uint64_t done, std::uint64_t total) mutable {
          control.progress(done, total);
          if (std::exchange(first, false)) gate->wait();
        };
      return check_install(folder, held);
    };
    app_ = std::make_unique<App>(context);
    app_->server().install_from_server(server_.url(), "demo");
    // The installed version appears only after the rescan that follows the job, so both are waited
    // for before the entry is selected.
    ASSERT_TRUE(frames_until([&] { return installed_version() == "1.1" && !app_->library().scan_running(); }));
    app_->select_tab(Tab::Library);
    app_->library().select_entry("demo");
  }

  template <class Done>
  bool frames_until(Done done) {
    return test::wait_until([&] {
      app_->begin_frame();
      return done();
    });
  }
  std::string installed_version() {
    const LibraryEntry* e = app_->library().find_entry("demo");
    // The placeholder equals no version, so a wait for one goes on while the entry is absent or
    // not yet installed.
    return e && e->source == EntrySource::Installed ? e->version : "(fehlt)";
  }
  FileCheckRow row() {
    const auto v = details_view(app_->library());
    EXPECT_TRUE(v && v->file_check_row);
    // An empty row is returned on failure so the test reports the failed expectation instead of
    // reading an empty optional.
    return v && v->file_check_row ? *v->file_check_row : FileCheckRow{};
  }
  bool settled() {
    const FileCheck* c = app_->library().file_check("demo");
    // False also when there is no check, so this cannot be used to wait for a cancelled one, which
    // disappears instead of settling.
    return c && !c->under_way();
  }
  // "Dateien prüfen", then frames until the check has ended.
  FileCheckRow check() {
    app_->library().check_files("demo");
    EXPECT_TRUE(frames_until([&] { return settled(); }));
    return row();
  }
  // Frames until the job has ended and the rescan it caused delivered.
  void finish(const std::shared_ptr<DownloadJob>& job) {
    // A job that fails never becomes Done, so the wait runs out and its message is printed.
    ASSERT_TRUE(frames_until([&] { return job->status().state == DownloadState::Done; })) << job->status().message;
    ASSERT_TRUE(frames_until([&] { return !app_->library().scan_running(); }));
  }
  void damage() {
    // One file changed, one missing and one that the release does not know. bin/spiel and
    // daten/c.dat stay intact, so a repair that fetches them too would show in the request counts.
    write_text(target_ / "daten" / "a.dat", "von Hand geändert");
    fs::remove(target_ / "daten" / "b.dat");
    write_text(target_ / "spielstand.sav", "mein Stand");
  }

  test::TempHome home_;
  test::FakeClock clock_;
  std::atomic<int> repaints_{0};
  // Atomic because the test sets it on its own thread and the checker reads it on a worker.
  std::atomic<test::Gate*> hold_{nullptr};
  // The initialisers use home_ and then games_, so the three have to be declared in this order.
  const fs::path games_ = home_.path() / "spiele", target_ = games_ / "demo";
  test::SignedReleaseServer server_;
  // The two files that get damaged are 3000 and 3 bytes long, which gives the 3003 bytes of the
  // repair notice.
  const std::map<std::string, std::string> files_{
      {"bin/spiel", "programm"}, {"daten/a.dat", std::string(3000, 'a')}, {"daten/b.dat", "bbb"}, {"daten/c.dat", "c"}};
  std::unique_ptr<App> app_;
};

TEST_F(FileCheckTest, AWholeInstallationIsWhole) {
  const int before = repaints_;
  const FileCheckRow found = check();
  EXPECT_GT(repaints_, before);
  EXPECT_EQ(found.result_text, "Alle Dateien sind unverändert.");
  EXPECT_TRUE(found.lines.empty());
  EXPECT_EQ(found.extra_text, "");
  EXPECT_FALSE(found.repair_shown);
  EXPECT_TRUE(found.check_shown && found.check_enabled);  // it can check again
}

TEST_F(FileCheckTest, DamagedFilesAreListedAndRepairFetchesExactlyThem) {
  damage();
  const FileCheckRow found = check();
  EXPECT_EQ(found.result_text, "2 Dateien beschädigt:");
  EXPECT_EQ(found.lines, (std::vector<std::string>{"Verändert: daten/a.dat", "Fehlt: daten/b.dat"}));
  EXPECT_EQ(found.extra_text, "1 zusätzliche Datei (etwa ein Spielstand) bleibt unberührt.");
  ASSERT_TRUE(found.repair_shown && found.repair_enabled);

  // Taken after the install and the check, so the difference afterwards belongs to the repair
  // alone.
  const int objects = server_.object_requests();
  app_->library().repair_files("demo");
  // Planning is set within the call, before any frame, so a second click has no moment in which it
  // could start something else.
  EXPECT_TRUE(row().planning);
  app_->library().check_files("demo");  // no second action of the entry meanwhile
  EXPECT_EQ(app_->library().file_check("demo")->phase, Phase::Planning);
  // Queued: the check gives way to the job, and a notice says what comes.
  ASSERT_TRUE(frames_until([&] { return app_->library().file_check("demo") == nullptr; }));
  ASSERT_EQ(app_->services().downloads->jobs().size(), 2u);
  ASSERT_NE(app_->current_notice(), nullptr);
  EXPECT_EQ(app_->current_notice()->text, repair_queued_text("Demo", 2, 3003));
  finish(app_->services().downloads->jobs()[1]);

  // Two damaged files, two requests: intact files are not loaded again.
  EXPECT_EQ(server_.object_requests(), objects + 2);
  EXPECT_EQ(server_.count("/demo/objects/" + sha256_hex(files_.at("daten/a.dat"))), 2);  // install and repair
  EXPECT_EQ(server_.count("/demo/objects/" + sha256_hex(files_.at("daten/b.dat"))), 2);
  for (const auto& [path, content] : files_) EXPECT_EQ(read_text(target_ / path), content) << path;
  EXPECT_EQ(read_text(target_ / "spielstand.sav"), "mein Stand");
  const FileCheckRow again = check();
  EXPECT_EQ(again.result_text, "Alle Dateien sind unverändert.");
  EXPECT_EQ(again.extra_text, "1 zusätzliche Datei (etwa ein Spielstand) bleibt unberührt.");
}

// A server that no longer serves the installed version repairs nothing; a
// newer version is offered as the update, which mends the damaged files too:
// the install copies nothing from the installed version that no longer
// matches its index.
TEST_F(FileCheckTest, AServerWithoutTheInstalledVersionSaysSoAndOffersANewerOne) {
  damage();
  // The row is not needed here, but repair_files works from the result of a check, so one has to
  // have ended.
  check();
  // The files are the same as in 1.1, yet the repair is refused: what counts is the version
  // served, not whether the contents would fit.
  server_.publish("demo", "1.0", files_);
  app_->library().repair_files("demo");
  ASSERT_TRUE(frames_until([&] { return settled(); }));
  FileCheckRow refused = row();
  EXPECT_EQ(refused.refusal, "Server bietet Version 1.1 nicht mehr an (aktuell 1.0) – bitte normal aktualisieren");
  EXPECT_FALSE(refused.update_shown);  // an older version is no update
  EXPECT_TRUE(refused.repair_shown);

  std::map<std::string, std::string> newer = files_;
  newer["bin/spiel"] = "programm 1.2";
  server_.publish("demo", "1.2", newer);
  app_->library().repair_files("demo");
  ASSERT_TRUE(frames_until([&] { return settled(); }));
  refused = row();
  EXPECT_EQ(refused.refusal, "Server bietet Version 1.1 nicht mehr an (aktuell 1.2) – bitte normal aktualisieren");
  EXPECT_TRUE(refused.update_shown && refused.update_enabled);
  EXPECT_FALSE(refused.repair_shown);
  EXPECT_EQ(app_->services().downloads->jobs().size(), 1u);  // only the install
  // Neither refusal has touched the installation, so the missing file is still missing.
  EXPECT_FALSE(fs::exists(target_ / "daten" / "b.dat"));

  app_->library().update_instead_of_repair("demo");
  EXPECT_EQ(app_->tab(), Tab::Downloads);
  // The tab changes at once, but the job is queued only after the server has been asked, so frames
  // run until it is there.
  ASSERT_TRUE(frames_until([&] { return app_->services().downloads->jobs().size() == 2; }));
  finish(app_->services().downloads->jobs()[1]);
  EXPECT_EQ(installed_version(), "1.2");
  for (const auto& [path, content] : newer) EXPECT_EQ(read_text(target_ / path), content) << path;
  EXPECT_EQ(read_text(target_ / "spielstand.sav"), "mein Stand");
  EXPECT_EQ(app_->library().file_check("demo"), nullptr);  // what it found went with the install
}

TEST_F(FileCheckTest, CancelEndsTheCheckAndOnlyOneRunsAtATime) {
  test::Gate gate;
  // Opens the gate when the test is left early by a failed ASSERT; otherwise the worker would stay
  // blocked and the App could not end. Declared after the gate, it is destroyed before it.
  test::OpenAtEnd open{gate};
  hold_ = &gate;
  const int before = repaints_;
  app_->library().check_files("demo");
  // No frames are needed here, as the worker reaches the gate by itself. From then on the check is
  // certain to be under way until the gate opens.
  ASSERT_TRUE(test::wait_until([&] { return gate.waiting() == 1; }));
  EXPECT_GT(repaints_, before);
  app_->begin_frame();
  FileCheckRow running = row();
  EXPECT_EQ(running.progress_text, "Prüfe Dateien … 0 %");
  EXPECT_TRUE(running.cancel_shown && running.cancel_enabled);
  EXPECT_FALSE(running.check_shown);

  const auto progress = app_->library().file_check("demo")->progress;
  app_->library().check_files("demo");  // a second click while it runs
  // Comparing the pointers shows that the same check goes on; a new one would have brought its own
  // progress object.
  EXPECT_EQ(app_->library().file_check("demo")->progress, progress);

  app_->library().cancel_file_check("demo");
  // The worker is still held at the gate, so this is the stretch between asking for the cancel and
  // its taking effect, in which a second cancel has no use.
  EXPECT_FALSE(row().cancel_enabled);
  gate.open();
  // A cancelled check leaves no result behind: it is removed, and the row offers a new check.
  ASSERT_TRUE(frames_until([&] { return app_->library().file_check("demo") == nullptr; }));
  EXPECT_TRUE(row().check_shown);
  EXPECT_EQ(gate.waiting(), 1);  // one worker only
}

}  // namespace
}  // namespace ludorin

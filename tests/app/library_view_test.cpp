/*
 * Checks the list and details that the library tab shows, as plain values and without a window.
 * The fixture builds an App on a temporary home and a fake clock, with a scanner that returns a
 * fixed list, and runs frames until that first scan has ended. Each fixture test then changes the
 * view state, the running ids, the update statuses or the download jobs in place and asks
 * library_list_view or details_view again, so both are tested as functions of the App's current
 * state. open() has to come first in such a test, because app_ is null until then.
 */
#include "app/library_view.h"

#include <gtest/gtest.h>

#include "app/app.h"

#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::TempHome;
using test::wait_until;

// The defaults give a game from a project folder with a Linux target and no Windows target. Tests
// that need another platform mix reset `linux` or set `windows` afterwards. No folder is created
// for the entry: `dir` is just text that the details show again.
LibraryEntry entry(std::string id, std::string name, EntryKind kind = EntryKind::Game,
                   EntrySource source = EntrySource::ProjectFolder) {
  LibraryEntry e;
  e.id = std::move(id);
  e.name = std::move(name);
  e.kind = kind;
  e.source = source;
  // Reads e.id, not the parameter, which was moved from above. The id "stern" gives
  // "/spiele/stern".
  e.dir = "/spiele/" + e.id;
  e.linux = LaunchTarget{"start"};
  return e;
}

// An App whose scans deliver `library` at once.
class LibraryViewTest : public ::testing::Test {
 protected:
  // The scanner keeps its own copy of `library`, so a later start_scan() delivers the same list
  // again, whatever the test did to the App in between. A failed ASSERT in here leaves this helper
  // but not the calling test.
  void open(std::vector<LibraryEntry> library) {
    app_ = std::make_unique<App>(
        AppContext{home_.data_dir(), [] {}, &clock_, [library](const Config&, std::stop_token) { return library; }});
    // A scan's result is taken in by begin_frame(), so the wait has to run frames itself. Polling
    // scan_running() without them would run into the timeout.
    ASSERT_TRUE(wait_until([&] {
      app_->begin_frame();
      return !app_->library().scan_running();
    }));
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    // The view is built anew on each call, so a change to the search or the filter shows without
    // another frame.
    for (const auto& row : library_list_view(app_->library()).rows) out.push_back(row.label());
    return out;
  }

  // A worker's status as the next frame takes it.
  void set_update_status(std::string id, UpdateStatus status) {
    // post() just queues the status. The frame after it hands the status to the library, and
    // without that frame the update marks would not change.
    app_->services().inbox->post(UpdateChecked{std::move(id), std::move(status)});
    app_->begin_frame();
  }

  // The order matters at the end of a test: members are destroyed in reverse, so the App goes
  // before the clock it points to and the home it works in.
  TempHome home_;
  FakeClock clock_;
  std::unique_ptr<App> app_;
};

// The search text is matched anywhere in the name, ignoring case, and blanks in it count. " stern"
// finds "Der stern", where a blank precedes the word, but not "Nordstern" or "Sternenfeld".
TEST_F(LibraryViewTest, SearchIsCaseInsensitiveAndUntrimmed) {
  open({entry("a", "Nordstern"), entry("b", "Sternenfeld"), entry("c", "Mond"), entry("d", "Der stern"),
        entry("e", "ÄRGER")});
  // The rows keep the order of the library in each case. "är" against "ÄRGER" needs case folding
  // beyond ASCII: a bytewise tolower would leave the Ä as it is and find nothing.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {"Nordstern", "Sternenfeld", "Mond", "Der stern", "ÄRGER"}},
      {"stern", {"Nordstern", "Sternenfeld", "Der stern"}},
      {"STERN", {"Nordstern", "Sternenfeld", "Der stern"}},
      {" stern", {"Der stern"}},
      {"är", {"ÄRGER"}},
      {"xyz", {}},
  };
  for (const auto& [search, expected] : cases) {
    app_->library().view_state().search_text = search;
    // The quotes make a leading blank or an empty search visible in a failure message.
    EXPECT_EQ(labels(), expected) << "'" << search << "'";
  }
}

// The filter goes by the entry's kind. Its source differs here too, but plays no part in the
// expected rows.
TEST_F(LibraryViewTest, FilterByKind) {
  open({entry("g", "Spiel", EntryKind::Game), entry("p", "Werkzeug", EntryKind::Program, EntrySource::Manual)});
  app_->library().view_state().filter = LibraryFilter::Games;
  EXPECT_EQ(labels(), std::vector<std::string>{"Spiel"});
  app_->library().view_state().filter = LibraryFilter::Programs;
  EXPECT_EQ(labels(), std::vector<std::string>{"Werkzeug"});
  // filter_buttons needs no App: it gets the active filter and returns the three buttons in a
  // fixed order, with the last member true for the active one.
  EXPECT_EQ(filter_buttons(LibraryFilter::Programs),
            (std::vector<FilterButton>{{LibraryFilter::All, "Alle", false},
                                       {LibraryFilter::Games, "Spiele", false},
                                       {LibraryFilter::Programs, "Programme", true}}));
  // A list filtered down to nothing shows nothing, not the empty-library text.
  app_->library().view_state().search_text = "nichts";
  // The Programs filter is still set here, so the search works on top of it: "Werkzeug" passes the
  // filter but does not contain "nichts".
  const auto view = library_list_view(app_->library());
  EXPECT_TRUE(view.rows.empty());
  EXPECT_FALSE(view.empty_text);
}

// The two marks have separate sources: "(läuft)" comes from the shared set of running ids,
// "(Update)" from the statuses posted to the inbox. "a" has both, with the running mark first, and
// "b" runs without a status. "c" has a status, but UpToDate earns no mark.
TEST_F(LibraryViewTest, RunningAndUpdateMarks) {
  open({entry("a", "Alpha"), entry("b", "Beta"), entry("c", "Gamma")});
  // The temporary from lock() lives to the end of the statement, so the next line can take the
  // lock again.
  app_->services().running_ids->lock()->insert("a");
  app_->services().running_ids->lock()->insert("b");
  set_update_status("a", UpdateStatus{UpdateStatus::Kind::Available, "srv", ""});
  set_update_status("c", UpdateStatus{UpdateStatus::Kind::UpToDate, "", ""});
  EXPECT_EQ(library_list_view(app_->library()).rows,
            (std::vector<LibraryRow>{{"a", "Alpha", "  (läuft)  (Update)"},
                                     {"b", "Beta", "  (läuft)"},
                                     {"c", "Gamma", ""}}));
  // label() joins the name and the marks as they are. The two blanks between them belong to the
  // marks, so a row without marks has no trailing blanks.
  EXPECT_EQ(library_list_view(app_->library()).rows[0].label(), "Alpha  (läuft)  (Update)");
}

// An empty library is reported as empty after a scan has ended. While one runs, the entries may
// still be on their way, so the text would be premature.
TEST_F(LibraryViewTest, EmptyLibraryTextOnlyWhenNoScanRuns) {
  open({});
  auto view = library_list_view(app_->library());
  EXPECT_FALSE(view.spinner);
  EXPECT_EQ(view.empty_text,
            std::string("Noch nichts gefunden. Lege eine ludorin.toml in deine Projekte, füge einen "
                        "Bibliotheksordner hinzu oder installiere etwas vom Server."));
  // While a scan runs: the spinner, no text. (This scanner delivers at
  // once, but the result is taken only by the next frame.)
  app_->library().start_scan();
  view = library_list_view(app_->library());
  EXPECT_TRUE(view.spinner);
  EXPECT_FALSE(view.empty_text);
}

// The selection is an id, not a pointer or an index, so it can name an entry that is not in the
// library. details_view then returns nothing, just as it does when nothing has been selected yet.
TEST_F(LibraryViewTest, NothingOrUnknownSelected) {
  open({entry("a", "Alpha")});
  EXPECT_FALSE(details_view(app_->library()));
  app_->library().view_state().selected = "gone";
  EXPECT_FALSE(details_view(app_->library()));
  app_->library().view_state().selected = "a";
  EXPECT_TRUE(details_view(app_->library()));
}

// The badges come in a fixed order: kind, version, Windows, Linux, source. An empty version gets
// no badge, so `both` and `neither` have four where `windows_only` has five. entry_badges sees the
// entry and nothing of the system: "über Proton" says that a Windows target exists without a Linux
// one, not that a runner was found.
TEST(EntryBadges, Table) {
  LibraryEntry windows_only = entry("w", "W");
  // entry() sets a Linux target, which has to go before the entry counts as Windows-only.
  windows_only.linux.reset();
  windows_only.windows = LaunchTarget{"w.exe"};
  windows_only.version = "1.2";
  LibraryEntry both = entry("b", "B", EntryKind::Program, EntrySource::Installed);
  both.windows = LaunchTarget{"b.exe"};
  LibraryEntry neither = entry("n", "N", EntryKind::Game, EntrySource::Manual);
  neither.linux.reset();

  EXPECT_EQ(entry_badges(windows_only),
            (std::vector<Badge>{{"Spiel", {70, 70, 90}},
                                {"v1.2", {70, 70, 90}},
                                {"Windows: ja", {40, 120, 60}},
                                {"Linux: über Proton", {150, 110, 30}},
                                {"Projektordner", {60, 60, 60}}}));
  EXPECT_EQ(entry_badges(both), (std::vector<Badge>{{"Programm", {70, 70, 90}},
                                                    {"Windows: ja", {40, 120, 60}},
                                                    {"Linux: nativ", {40, 120, 60}},
                                                    {"Vom Ludorin installiert", {60, 60, 60}}}));
  EXPECT_EQ(entry_badges(neither), (std::vector<Badge>{{"Spiel", {70, 70, 90}},
                                                       {"Windows: nein", {110, 40, 40}},
                                                       {"Linux: nein", {110, 40, 40}},
                                                       {"Manuell hinzugefügt", {60, 60, 60}}}));
}

TEST_F(LibraryViewTest, DetailsOfAProjectWithStatistics) {
  LibraryEntry e = entry("stern", "Sternenfeld");
  e.description = "Ein Weltraumspiel.";
  e.update = UpdateSource{"https://updates.example.invalid/"};
  open({e});
  {
    // The inner block ends the lock before details_view reads the same statistics below.
    auto state = app_->services().state->lock();
    // The members are the seconds played, the time of the last play and the number of launches.
    // 3660 seconds are shown as "1 Std. 1 Min."; 7200 seconds before the fake clock's present as
    // "vor 2 Std.", which stays exact because that clock stands still.
    state->play["stern"] = PlayStats{3660, clock_.unix_seconds() - 7200, 4};
  }
  app_->library().view_state().selected = "stern";
  // The system and the runners found are passed in, so the expected status is the same on whatever
  // machine the test runs.
  const auto v = details_view(app_->library(), Os::Linux, RunnerAvailability{});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->heading, "Sternenfeld");
  EXPECT_EQ(v->status, LaunchStatus::Native);
  EXPECT_EQ(v->status_line, "Auf diesem System: Nativ – Läuft direkt auf diesem System.");
  EXPECT_EQ(v->description, "Ein Weltraumspiel.");
  EXPECT_EQ(v->start_label, "Starten");
  EXPECT_TRUE(v->start_enabled);
  // The flag at the end of a row is true for the folder and the update server and false for the
  // three statistics. The server row is there because the entry has an update source;
  // NoStatisticsYet has the same list without it.
  EXPECT_EQ(v->stats, (std::vector<StatRow>{{"Spielzeit", "1 Std. 1 Min.", false},
                                            {"Zuletzt gestartet", "vor 2 Std.", false},
                                            {"Starts", "4", false},
                                            {"Ordner", "/spiele/stern", true},
                                            {"Update-Server", "https://updates.example.invalid/", true}}));
  EXPECT_EQ(v->footer, DetailsFooter::None);
}

// An entry with no record in the play state is shown with zeros and "nie", not with missing rows
// and not with an age counted from time zero.
TEST_F(LibraryViewTest, NoStatisticsYet) {
  open({entry("a", "Alpha")});
  app_->library().view_state().selected = "a";
  const auto v = details_view(app_->library(), Os::Linux, RunnerAvailability{});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->stats, (std::vector<StatRow>{{"Spielzeit", "0 Sek.", false},
                                            {"Zuletzt gestartet", "nie", false},
                                            {"Starts", "0", false},
                                            {"Ordner", "/spiele/a", true}}));
}

// Three things decide about the button: whether the entry can start on the given system, whether
// it is running already, and whether a job for its id is unfinished. Each is changed alone here,
// with the others put back first.
TEST_F(LibraryViewTest, StartButtonFollowsStatusRunsAndJobs) {
  LibraryEntry windows_only = entry("w", "Fenster");
  windows_only.linux.reset();
  windows_only.windows = LaunchTarget{"w.exe"};
  open({entry("a", "Alpha"), windows_only});
  app_->library().view_state().selected = "a";
  EXPECT_TRUE(details_view(app_->library(), Os::Linux, {})->start_enabled);

  app_->services().running_ids->lock()->insert("a");
  auto v = details_view(app_->library(), Os::Linux, {});
  EXPECT_EQ(v->start_label, "Läuft …");
  EXPECT_FALSE(v->start_enabled);
  app_->services().running_ids->lock()->erase("a");

  // The job carries the id of the selected entry, which is what ties it to the start button.
  auto job = std::make_shared<DownloadJob>("a", "Alpha", InstallRequest{}, 1);
  app_->services().downloads->add_job(job);
  for (DownloadState s : {DownloadState::Waiting, DownloadState::Downloading, DownloadState::Paused,
                          DownloadState::Installing}) {
    // The App holds the same job object through the shared_ptr, so the new status shows in the
    // next details_view without a frame.
    job->set_status({s});
    EXPECT_FALSE(details_view(app_->library(), Os::Linux, {})->start_enabled) << static_cast<int>(s);
  }
  // The finished job stays in the list. The button is freed by its state, not by its removal.
  job->set_status({DownloadState::Done});
  EXPECT_TRUE(details_view(app_->library(), Os::Linux, {})->start_enabled);

  // A Windows-only entry: Proton when umu-run was found, else not startable.
  app_->library().view_state().selected = "w";
  // The runner is passed in as found, so the test does not depend on one being installed.
  v = details_view(app_->library(), Os::Linux, RunnerAvailability{"/usr/bin/umu-run", std::nullopt});
  EXPECT_EQ(v->status_line,
            "Auf diesem System: Proton – Windows-Version, wird über umu-launcher (Proton) gestartet.");
  EXPECT_TRUE(v->start_enabled);
  // The same entry without a runner: the status line now names what to install, and the button is
  // off.
  v = details_view(app_->library(), Os::Linux, RunnerAvailability{});
  EXPECT_EQ(v->status_line,
            "Auf diesem System: Proton/Wine fehlt – Nur für Windows. Installiere umu-launcher (empfohlen) oder "
            "Wine, um es hier zu starten.");
  EXPECT_FALSE(v->start_enabled);
}

// The footer follows the source for installed and manual entries. A project folder gets one just
// when it has no target for the given system, and then it is the hint about the missing entry in
// its ludorin.toml.
TEST_F(LibraryViewTest, FooterBySource) {
  LibraryEntry linux_project = entry("l", "Linux-Projekt");
  LibraryEntry installed = entry("i", "Installiert", EntryKind::Game, EntrySource::Installed);
  LibraryEntry manual = entry("m", "Von Hand", EntryKind::Program, EntrySource::Manual);
  LibraryEntry no_target = entry("n", "Ohne Start");
  no_target.linux.reset();
  open({linux_project, installed, manual, no_target});

  app_->library().view_state().selected = "l";
  // On Windows a Linux-only project is unavailable and gets the hint.
  auto v = details_view(app_->library(), Os::Windows, {});
  EXPECT_EQ(v->status_line,
            "Auf diesem System: Nicht verfügbar – Für dieses Betriebssystem gibt es keinen Start-Eintrag.");
  EXPECT_FALSE(v->start_enabled);
  EXPECT_EQ(v->footer, DetailsFooter::Hint);
  EXPECT_EQ(v->hint, "Tipp: In der ludorin.toml fehlt ein [launch.windows]- oder [launch.linux]-Eintrag.");
  // The same entry on Linux has a target, so the hint goes. The footer depends on the system
  // passed in, not on the entry alone.
  EXPECT_EQ(details_view(app_->library(), Os::Linux, {})->footer, DetailsFooter::None);

  // With neither target there is nothing to start on Linux either.
  app_->library().view_state().selected = "n";
  EXPECT_EQ(details_view(app_->library(), Os::Linux, {})->footer, DetailsFooter::Hint);
  app_->library().view_state().selected = "i";
  EXPECT_EQ(details_view(app_->library(), Os::Linux, {})->footer, DetailsFooter::InstalledActions);
  app_->library().view_state().selected = "m";
  EXPECT_EQ(details_view(app_->library(), Os::Linux, {})->footer, DetailsFooter::RemoveButton);
}

// A rescan replaces the list of entries. The selection has to outlive that and find the new entry
// with the same id.
TEST_F(LibraryViewTest, SelectionSurvivesARescanThatKeepsTheEntry) {
  open({entry("a", "Alpha"), entry("b", "Beta")});
  app_->library().view_state().selected = "b";
  app_->library().start_scan();
  ASSERT_TRUE(wait_until([&] {
    app_->begin_frame();
    return !app_->library().scan_running();
  }));
  // Asserted first, because the next line dereferences the result.
  ASSERT_TRUE(details_view(app_->library()));
  EXPECT_EQ(details_view(app_->library())->id, "b");
}

TEST_F(LibraryViewTest, RemovalClearsTheDetailsAtOnce) {
  LibraryEntry manual = entry("m", "Von Hand", EntryKind::Program, EntrySource::Manual);
  open({manual});
  // The fixed scanner does not read the config, so the manual entry has to be put into both: the
  // library that shows it and the config it is removed from.
  app_->services().config.manual_entries = {{"m", "Von Hand", "/spiele/m/start", {}, false}};
  app_->library().view_state().selected = "m";
  ASSERT_TRUE(details_view(app_->library()));
  app_->library().remove_manual_entry("m");
  // No frame has run since the removal, so the details are gone before the rescan has delivered.
  // It has to be checked here: the fixed scanner would bring "m" back with the next frame.
  EXPECT_FALSE(details_view(app_->library()));
  // The removal started a rescan, which counts as running until a frame takes its result.
  EXPECT_TRUE(app_->library().scan_running());
}

}  // namespace
}  // namespace ludorin

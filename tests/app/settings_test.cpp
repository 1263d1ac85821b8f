// The settings tab without a window: the rules of its input rows,
// "Speichern" with a working and a failing file, "Verwerfen", and what the
// view shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "app/app.h"
#include "app/settings_view.h"
#include "support/app_harness.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::wait_until;

// Already in the form a key is stored in: 64 lower-case hexadecimal digits. The key tests cut and
// extend it to get near misses.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Every configuration a scan was started with.
struct ScanLog {
  // Guards `configs`: a scan appends to it while the test polls `size()`.
  std::mutex mutex;
  std::vector<Config> configs;
  std::size_t size() {
    std::lock_guard lock(mutex);
    return configs.size();
  }
  // Returns a copy, so the result stays valid after the lock is released and further scans append.
  // At least one scan must have been recorded.
  Config last() {
    std::lock_guard lock(mutex);
    return configs.back();
  }
};

// Runs a real App on a temporary home, with the scan replaced by a recorder. Tests type into
// `form()`, call the tab's methods, then compare three things: the working copy in `draft()`, the
// live `services().config`, and the settings file.
class Settings : public ::testing::Test {
 protected:
  Settings() : scans_(std::make_shared<ScanLog>()) {
    // The repaint callback only counts, so a test can tell an action that changed something from
    // one that did nothing.
    AppContext context = test::app_context(home_.data_dir(), clock_, {}, [this] { ++repaints_; });
    // The scanner holds its own reference to the log, so the log outlives any scan still running.
    // It returns no entries, so no test depends on the folders of the machine.
    context.scanner = [log = scans_](const Config& config, std::stop_token) {
      std::lock_guard lock(log->mutex);
      log->configs.push_back(config);
      return std::vector<LibraryEntry>{};
    };
    app_ = test::start_app(context);
  }

  // A reference into the App: assigning to a field stands for typing into it.
  SettingsForm& form() { return app_->settings().form(); }
  Config& draft() { return app_->settings().form().draft; }
  // The notices posted since the last forget_notices, not yet shown.
  std::vector<QueuedNotice> notices() {
    auto all = app_->services().inbox->notices();
    // The clamp keeps the erase inside the list if the inbox has become shorter than the mark:
    // with a mark of 3 and 2 notices left, both go and the result is empty.
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten_, all.size())));
    return all;
  }
  // Only moves the mark; the inbox itself keeps its notices.
  void forget_notices() { forgotten_ = app_->services().inbox->notices().size(); }
  std::size_t forgotten_ = 0;
  // Waits for the scan a save started and returns its configuration.
  Config next_scan(std::size_t before) {
    // `before` must be read ahead of `save()`. Read afterwards, it could already include the new
    // scan, and the wait would run out.
    EXPECT_TRUE(wait_until([&] { return scans_->size() > before; }));
    return scans_->last();
  }

  test::TempHome home_;
  test::FakeClock clock_;
  // Atomic because a repaint may be requested from a thread other than the test's.
  std::atomic<int> repaints_{0};
  std::shared_ptr<ScanLog> scans_;
  // Declared last so that it is destroyed first: the App's callbacks use `repaints_`, and it was
  // given the clock and the data directory.
  std::unique_ptr<App> app_;
};

// Each input goes into both the folder and the server field, since both trim alike but only the
// folder must be a full path. The cases include Unicode spaces such as U+00A0 and U+3000; spaces
// inside the text stay.
TEST_F(Settings, FoldersAndServersAreTrimmedAndBlankInputAddsNothing) {
  const struct {
    const char* input;
    const char* added;  // nullptr: nothing
  } cases[] = {
      {"  D:\\Spiele  ", "D:\\Spiele"},
      {"\t/srv/spiele\n", "/srv/spiele"},
      {"\u00a0/mit nbsp\u3000", "/mit nbsp"},
      {"Ordner mit  Leerzeichen", "Ordner mit  Leerzeichen"},
      {"", nullptr},
      {"   ", nullptr},
      {"\u2003\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // The live configuration is never saved to here, so this empties both lists again and each
    // case starts alike.
    draft() = app_->services().config;
    form().new_library_dir = c.input;
    form().new_server = c.input;
    const int repaints = repaints_;
    app_->settings().add_library_dir();
    app_->settings().add_server();
    if (c.added == nullptr) {
      EXPECT_TRUE(draft().library_dirs.empty());
      EXPECT_TRUE(draft().servers.empty());
      // Blank input is left in the field as typed, and without a change no repaint is asked for.
      EXPECT_EQ(form().new_library_dir, c.input);
      EXPECT_EQ(repaints_, repaints);
    } else if (fs::path(c.added).is_absolute()) {
      // The platform decides which cases get here: `D:\Spiele` is a full path on Windows but
      // relative on POSIX, while `/srv/spiele` is the reverse because it lacks a drive.
      EXPECT_EQ(draft().library_dirs, std::vector<fs::path>{c.added});
      EXPECT_EQ(draft().servers, std::vector<std::string>{c.added});
      EXPECT_EQ(form().new_library_dir, "");
      EXPECT_EQ(form().new_server, "");
      EXPECT_FALSE(settings_view(app_->settings()).new_library_dir_problem);
      EXPECT_GT(repaints_, repaints);
    } else {
      // A library folder that is not a full path is refused beside its
      // field; a server address is read only when used.
      EXPECT_TRUE(draft().library_dirs.empty());
      // The refused text stays untrimmed in the field so the user can correct it; the server list
      // still takes the same input.
      EXPECT_EQ(form().new_library_dir, c.input);
      EXPECT_EQ(settings_view(app_->settings()).new_library_dir_problem, full_path_needed_text("Der Ordner"));
      EXPECT_EQ(draft().servers, std::vector<std::string>{c.added});
    }
  }
  // No check for duplicates or existence.
  const std::string nowhere = (home_.path() / "nirgends").string();
  // The field has to be filled again for the second add, as a successful add clears it. The last
  // case left the list empty, so the count of 2 comes from these two adds.
  form().new_library_dir = nowhere;
  app_->settings().add_library_dir();
  form().new_library_dir = nowhere;
  app_->settings().add_library_dir();
  EXPECT_EQ(draft().library_dirs.size(), 2u);
  EXPECT_TRUE(app_->services().config.library_dirs.empty());  // only the working copy changed
}

// The shown name is the trimmed input or, if blank, the file name without its last extension; the
// id is made from it. `archiv.tar.gz` gives `archiv.tar`, then `archiv-tar`. A taken id gets `-2`
// appended until it is free, so the third "Mein Tool" goes from `mein-tool` over `mein-tool-2` to
// `mein-tool-2-2`. Names without a usable character give an empty id, and the next one `-2`.
TEST_F(Settings, HandAddedProgramsGetANameAndAnIdOfTheirOwn) {
  const struct {
    const char* name;
    const char* path;
    const char* id;
    const char* shown;
    const char* exe;
  } cases[] = {
      {"", "/opt/Tools/Mein Tool.exe", "mein-tool", "Mein Tool", "/opt/Tools/Mein Tool.exe"},
      {"", "/opt/Tools/Mein Tool.exe", "mein-tool-2", "Mein Tool", "/opt/Tools/Mein Tool.exe"},
      {"   ", " /opt/Tools/Mein Tool.exe ", "mein-tool-2-2", "Mein Tool", "/opt/Tools/Mein Tool.exe"},
      {"  Sternenfeld  ", "/spiele/stern", "sternenfeld", "Sternenfeld", "/spiele/stern"},
      {"", "/home/a/archiv.tar.gz", "archiv-tar", "archiv.tar", "/home/a/archiv.tar.gz"},
      {"", "/home/a/.bashrc", "bashrc", ".bashrc", "/home/a/.bashrc"},
      {"Ωμέγα", "/a", "", "Ωμέγα", "/a"},
      {"Ψ", "/b", "-2", "Ψ", "/b"},
  };
  form().manual_is_game = false;
  std::size_t expected = 0;
  // The working copy is not reset between cases: the expected suffixes depend on the entries added
  // before, so the order of the table matters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    form().manual_name = c.name;
    form().manual_path = c.path;
    app_->settings().add_manual_entry();
    // Fatal on failure, since `back()` below needs an entry.
    ASSERT_EQ(draft().manual_entries.size(), ++expected);
    EXPECT_EQ(draft().manual_entries.back(), (ManualEntry{c.id, c.shown, c.exe, {}, false}));
    EXPECT_EQ(form().manual_name, "");
    EXPECT_EQ(form().manual_path, "");
  }
  EXPECT_FALSE(form().manual_is_game);  // the check box keeps its state

  // A name alone is not enough: with a blank path nothing is added and the typed name stays.
  form().manual_is_game = true;
  form().manual_name = "Ohne Pfad";
  form().manual_path = "  ";
  app_->settings().add_manual_entry();
  EXPECT_EQ(draft().manual_entries.size(), expected);
  EXPECT_EQ(form().manual_name, "Ohne Pfad");

  // The name is still in its field from the refused attempt, so only the path is supplied here.
  form().manual_path = "/c";
  app_->settings().add_manual_entry();
  EXPECT_TRUE(draft().manual_entries.back().is_game);
  EXPECT_TRUE(app_->services().config.manual_entries.empty());
}

TEST_F(Settings, IdsCollideOnlyWithHandAddedEntriesOfTheWorkingCopy) {
  // Placed straight into the working copy, without a save: an entry that is only pending already
  // reserves its id. "Werkzeug" gives `werkzeug`, which is taken, hence `werkzeug-2`.
  draft().manual_entries = {{"werkzeug", "Altes Werkzeug", "/alt", {"--x"}, true}};
  form().manual_name = "Werkzeug";
  form().manual_path = "/neu";
  app_->settings().add_manual_entry();
  ASSERT_EQ(draft().manual_entries.size(), 2u);
  EXPECT_EQ(draft().manual_entries[1].id, "werkzeug-2");
}

// A key is trimmed and lower-cased, then must be exactly 64 hexadecimal digits.
TEST_F(Settings, OnlyWellFormedKeysCanBeAdded) {
  const std::string upper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
  // The case with a space in the middle keeps the right length, 32 + 1 + 31 = 64, so it fails for
  // the character and not for the count.
  const struct {
    std::string input;
    const char* stored;  // nullptr: "Hinzufügen" stays disabled
  } cases[] = {
      {kKey, kKey},
      {upper, kKey},
      {"  " + upper + "\n", kKey},
      {std::string(kKey).substr(1), nullptr},           // 63 digits
      {std::string(kKey) + "0", nullptr},               // 65
      {"g" + std::string(kKey).substr(1), nullptr},     // not hexadecimal
      {std::string(kKey).substr(0, 32) + " " + std::string(kKey).substr(33), nullptr},
      {"ä" + std::string(kKey).substr(2), nullptr},     // 64 bytes, 63 characters
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // Without this, a key accepted by an earlier case would still be listed when a later one
    // expects none.
    draft().trusted_keys.clear();
    form().new_key = c.input;
    EXPECT_EQ(settings_view(app_->settings()).add_key_enabled, c.stored != nullptr);
    // Called even where the view disables the button: the method must refuse a malformed key by
    // itself and not rely on the widget.
    app_->settings().add_trusted_key();
    if (c.stored == nullptr) {
      EXPECT_TRUE(draft().trusted_keys.empty());
      EXPECT_EQ(form().new_key, c.input);  // no message, the input stays
    } else {
      EXPECT_EQ(draft().trusted_keys, std::vector<std::string>{c.stored});
      EXPECT_EQ(form().new_key, "");
    }
  }
  EXPECT_TRUE(notices().empty());
}

TEST_F(Settings, RemovingRowsAndDiscardingBringsThemBack) {
  Config live = app_->services().config;
  live.library_dirs = {"/a", "/b", "/c"};
  live.servers = {"http://127.0.0.1:1/", "/srv"};
  live.trusted_keys = {kKey};
  // Changing the live configuration does not touch the working copy; `discard()` copies it over.
  app_->services().config = live;
  app_->settings().discard();
  EXPECT_EQ(draft(), live);

  app_->settings().remove_library_dir(1);
  app_->settings().remove_server(0);
  app_->settings().remove_trusted_key(0);
  EXPECT_EQ(draft().library_dirs, (std::vector<fs::path>{"/a", "/c"}));
  EXPECT_EQ(draft().servers, std::vector<std::string>{"/srv"});
  EXPECT_TRUE(draft().trusted_keys.empty());

  const int repaints = repaints_;
  // Index 2 is one past the end of the two folders left, and the key list is empty. Both calls
  // must leave the lists alone and ask for no repaint.
  app_->settings().remove_library_dir(2);  // gone already: nothing happens
  app_->settings().remove_trusted_key(0);
  EXPECT_EQ(draft().library_dirs.size(), 2u);
  EXPECT_EQ(repaints_, repaints);

  form().new_server = "halb getippt";
  app_->settings().discard();
  EXPECT_EQ(draft(), live);
  EXPECT_EQ(app_->services().config, live);
  EXPECT_EQ(form().new_server, "halb getippt");  // the inputs stay
  EXPECT_GT(repaints_, repaints);
  // Neither removing nor discarding writes the settings file.
  EXPECT_FALSE(fs::exists(app_->services().data_dir.config_path()));
}

TEST_F(Settings, SaveWritesAppliesAndRescans) {
  // Built from the temporary home to be a full path on every platform; a relative one would be
  // refused.
  form().new_library_dir = (home_.path() / "spiele").string();
  app_->settings().add_library_dir();
  draft().speed_limit_kib = 5;
  draft().max_parallel_downloads = 3;
  draft().connections_per_download = 12;
  draft().stale_release_days = 30;
  draft().linux_runner = LinuxRunner::Wine;
  draft().trusted_keys = {kKey};
  // Copied before saving, so that the live configuration, the working copy and the file are all
  // compared with what was entered.
  const Config edited = draft();
  const std::size_t scans = scans_->size();

  app_->settings().save();
  EXPECT_EQ(app_->services().config, edited);
  EXPECT_EQ(draft(), edited);
  // Reads the file back through the parser, so the comparison covers writing and parsing of every
  // changed field.
  const auto saved = parse_config(read_text(app_->services().data_dir.config_path()), app_->services().data_dir.root());
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, edited);
  // The setting is in KiB, the download manager counts bytes: 5 becomes 5120.
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 5u * 1024);
  EXPECT_EQ(app_->services().downloads->max_parallel(), 3u);
  EXPECT_EQ(app_->services().downloads->connections_per_download(), 12u);
  EXPECT_EQ(next_scan(scans).library_dirs, edited.library_dirs);
  EXPECT_EQ(notices(), (std::vector<QueuedNotice>{{"Einstellungen gespeichert", false}}));
}

// The lower bound of one download is applied by the download manager, not by the settings: the
// file and the live configuration keep the 0 the user entered.
TEST_F(Settings, ParallelDownloadsOfZeroAreSavedAsZeroAndRunOne) {
  draft().max_parallel_downloads = 0;
  draft().speed_limit_kib = 0;
  app_->settings().save();
  EXPECT_EQ(app_->services().config.max_parallel_downloads, 0u);
  EXPECT_EQ(app_->services().downloads->max_parallel(), 1u);
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 0u);
  const auto saved = parse_config(read_text(app_->services().data_dir.config_path()), app_->services().data_dir.root());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->max_parallel_downloads, 0u);
}

TEST_F(Settings, AFailedSaveShowsTheErrorYetTheSettingsApply) {
  // A folder where the settings file belongs makes the final rename fail.
  fs::create_directories(app_->services().data_dir.config_path() / "blocker");
  // The folder above is not empty, so it cannot be replaced by a file. These edits give the checks
  // below something to find in the live configuration, the downloads and the scan.
  draft().library_dirs = {home_.path() / "neu"};
  draft().speed_limit_kib = 7;
  const Config edited = draft();
  const std::size_t scans = scans_->size();

  app_->settings().save();
  const auto queued = notices();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_TRUE(queued[0].is_error);
  const std::string prefix = "Einstellungen nicht gespeichert: ";
  EXPECT_TRUE(queued[0].text.starts_with(prefix)) << queued[0].text;
  // The reason after the prefix comes from the system and varies, so it is only required not to be
  // empty.
  EXPECT_GT(queued[0].text.size(), prefix.size());
  EXPECT_EQ(draft(), edited);  // the working copy is kept
  EXPECT_EQ(app_->services().config, edited);
  EXPECT_EQ(app_->services().downloads->speed_limit_bytes(), 7u * 1024);
  EXPECT_EQ(next_scan(scans).library_dirs, edited.library_dirs);
  // The failed save must not have cleared away what stood in its place.
  EXPECT_TRUE(fs::is_directory(app_->services().data_dir.config_path()));
}

// The text in the input fields belongs to no configuration, so neither saving nor discarding may
// overwrite it. The changed scan depth checks the same for the working copy across a change of
// tabs.
TEST_F(Settings, InputsOutliveTabsSavesAndDiscards) {
  form().new_library_dir = "a";
  form().manual_name = "b";
  form().manual_path = "c";
  form().manual_is_game = false;
  form().new_server = "d";
  form().new_key = "e";
  const SettingsForm before = form();
  draft().scan_depth = 6;
  app_->select_tab(Tab::Library);
  app_->select_tab(Tab::Settings);
  EXPECT_EQ(draft().scan_depth, 6u);
  app_->settings().save();
  app_->settings().discard();
  EXPECT_EQ(form().new_library_dir, before.new_library_dir);
  EXPECT_EQ(form().manual_name, before.manual_name);
  EXPECT_EQ(form().manual_path, before.manual_path);
  EXPECT_EQ(form().manual_is_game, before.manual_is_game);
  EXPECT_EQ(form().new_server, before.new_server);
  EXPECT_EQ(form().new_key, before.new_key);
}

// An empty or relative install folder, or a library folder that is not a
// full path, is refused at "Speichern": nothing is taken over or written,
// and the reason stands beside the field.
TEST_F(Settings, FoldersThatAreNoFullPathsAreNotSaved) {
  const fs::path absolute = home_.path() / "spiele";
  struct Case {
    const char* name;
    fs::path install_dir;
    std::vector<fs::path> library_dirs;
    // What the view shows beside each field; `nullopt` means no problem. Exactly one of the two is
    // set per case, and the notice repeats that text.
    std::optional<std::string> install_problem, library_problem;
  };
  const Case cases[] = {
      {"empty install folder", "", {}, kEmptyInstallDirText, std::nullopt},
      {"relative install folder", "spiele", {}, full_path_needed_text("Der Installationsordner"), std::nullopt},
      {"relative library folder", absolute, {absolute, "projekte"}, std::nullopt,
       full_path_needed_text("Der Bibliotheksordner „projekte“")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Notices of earlier cases stay in the inbox; moving the mark lets the comparison below see
    // just this case's one.
    forget_notices();
    draft() = app_->services().config;
    draft().install_dir = c.install_dir;
    draft().library_dirs = c.library_dirs;
    const Config live = app_->services().config;
    // The view judges the working copy directly, so the problem is visible before "Speichern" is
    // pressed.
    const SettingsView view = settings_view(app_->settings());
    EXPECT_EQ(view.install_dir_problem, c.install_problem);
    EXPECT_EQ(view.library_dirs_problem, c.library_problem);
    app_->settings().save();
    EXPECT_EQ(app_->services().config, live);
    // Holds across all cases only because none of them saves; the one successful save comes after
    // the loop.
    EXPECT_FALSE(fs::exists(app_->services().data_dir.config_path()));
    EXPECT_EQ(notices(), (std::vector<QueuedNotice>{
                             {"Einstellungen nicht gespeichert: " + c.install_problem.value_or(
                                                                        c.library_problem.value_or("")),
                              true}}));
  }
  // The counter-check: with full paths the same form is saved, so the refusals above were due to
  // the paths.
  draft().install_dir = absolute;
  draft().library_dirs = {absolute};
  app_->settings().save();
  EXPECT_EQ(app_->services().config.install_dir, absolute);
}

// Programs added by hand are listed until saved, each with "Entfernen";
// removing a row of any list holds back the rest of a double click, so the
// row that moves up under the pointer stays.
TEST_F(Settings, PendingProgramsAreListedAndRemovedRowsHoldBackTheSecondClick) {
  // One program is already live, so it is not listed as pending, yet it takes index 0 of the
  // working copy. That is why the pending rows start at index 1.
  app_->services().config.manual_entries = {{"alt", "Alt", "/opt/alt", {}, false}};
  app_->settings().discard();
  form().manual_name = "Neu";
  form().manual_path = "/opt/neu";
  app_->settings().add_manual_entry();
  // The first add cleared the name, so this program is named after its file, "zweit".
  form().manual_path = "/opt/zweit";
  app_->settings().add_manual_entry();
  const auto pending = settings_view(app_->settings()).pending_manual;
  EXPECT_EQ(pending, (std::vector<PendingManualRow>{{"Neu – /opt/neu", 1}, {"zweit – /opt/zweit", 2}}));

  EXPECT_TRUE(app_->filter_mouse_button(true));  // not armed: presses pass
  // The filter returns the button state to pass on, so a release gives false whether or not it is
  // armed.
  EXPECT_TRUE(app_->filter_mouse_button(false) == false);
  // Removing the row arms the filter and shifts the rest: "zweit" moves from index 2 to 1, so an
  // index from an older view must not be reused.
  app_->settings().remove_manual_entry(pending[0].index);
  EXPECT_EQ(settings_view(app_->settings()).pending_manual, (std::vector<PendingManualRow>{{"zweit – /opt/zweit", 1}}));
  // The second click of a double click reaches no widget, down to its release.
  clock_.advance(std::chrono::milliseconds(150));
  // Still within the double-click time, 150 ms after the removal. The press stays swallowed while
  // held, and the release ends the blocking, so the next press passes without the clock moving.
  EXPECT_FALSE(app_->filter_mouse_button(true));
  EXPECT_FALSE(app_->filter_mouse_button(true));
  EXPECT_FALSE(app_->filter_mouse_button(false));
  EXPECT_TRUE(app_->filter_mouse_button(true));  // the next click counts
  EXPECT_FALSE(app_->filter_mouse_button(false));

  draft().servers = {"/srv/a", "/srv/b"};
  // Arms the filter as well; this time no click follows and the waiting time simply runs out.
  app_->settings().remove_server(0);
  clock_.advance(std::chrono::seconds(1));  // a click after the double-click time counts
  EXPECT_TRUE(app_->filter_mouse_button(true));
  EXPECT_EQ(draft().servers, std::vector<std::string>{"/srv/b"});
}

TEST_F(Settings, ViewShowsTheWorkingCopyRunnersAndDataFolder) {
  draft().library_dirs = {"/spiele", "/mehr spiele"};
  draft().servers = {"https://example.invalid/server/"};
  draft().trusted_keys = {kKey};
  draft().linux_runner = LinuxRunner::Umu;
  // Availability is passed in, so the texts do not depend on what the test machine has installed.
  const RunnerAvailability none;
  const RunnerAvailability both{fs::path("/usr/bin/umu-run"), fs::path("/usr/bin/wine")};
  const RunnerAvailability wine_only{std::nullopt, fs::path("/usr/bin/wine")};

  const SettingsView v = settings_view(app_->settings(), none);
  EXPECT_EQ(v.library_dirs, (std::vector<std::string>{"/spiele", "/mehr spiele"}));
  EXPECT_EQ(v.servers, draft().servers);
  EXPECT_EQ(v.trusted_keys, draft().trusted_keys);
  // Shows the chosen runner even though `none` has no umu-run: the choice and what was found are
  // reported separately.
  EXPECT_EQ(v.runner, "Proton (umu-launcher)");
  EXPECT_EQ(v.runners_found, "Gefunden: umu-run nein  ·  wine nein");
  EXPECT_EQ(settings_view(app_->settings(), both).runners_found, "Gefunden: umu-run ja  ·  wine ja");
  EXPECT_EQ(settings_view(app_->settings(), wine_only).runners_found, "Gefunden: umu-run nein  ·  wine ja");
  EXPECT_EQ(v.config_folder, "Konfiguration: " + home_.data_dir().string());
  EXPECT_EQ(runner_choice_label(LinuxRunner::Auto), "Automatisch (Proton, sonst Wine)");
  EXPECT_EQ(runner_choice_label(LinuxRunner::Wine), "Wine");
}

}  // namespace
}  // namespace ludorin

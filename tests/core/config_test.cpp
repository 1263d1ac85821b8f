/*
 * Checks the settings in config.toml in both directions: text read into a Config, and a Config
 * rendered to exact text and saved. Most tests put one file below the fixture's data home, load it
 * through dir and compare the whole Config with default_config of the same directory, changed only
 * where the case says so. A file with a wrong value is given up as a whole, which shows as plain
 * defaults plus a pending disregarded_config() on dir. Since defaults alone could also mean a
 * missing or empty file, the tests look at both. The layout and runner name tests need no disk and
 * call render_config, parse_config and the name functions directly.
 */
#include "core/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "core/paths.h"
#include "platform/utf8_path.h"
#include "support/data_home.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Ties one path to one loader: the tests write to file() below home.data_dir() and load through
// dir, so they hold only while both inherited members stand for the same data directory.
class ConfigFile : public test::DataHomeTest {
 protected:
  fs::path file() const { return home.data_dir() / "config.toml"; }
  // Goes through the real file, so reading from disk and parsing are tested together. Loops may
  // call it again and again, because each call replaces the text left by the case before.
  Config load_text(std::string_view text) {
    write_text(file(), text);
    return load_config(dir);
  }
};

// Pins the values that other tests take as their starting point. The expected texts in ExactText
// spell out the same defaults, so changing one means changing it here and there.
TEST_F(ConfigFile, Defaults) {
  const Config c = default_config(home.data_dir());
  EXPECT_TRUE(c.library_dirs.empty());  // no C:\C-Projekte here
  EXPECT_EQ(c.install_dir, home.data_dir() / "games");
  EXPECT_EQ(c.speed_limit_kib, 0u);
  EXPECT_EQ(c.max_parallel_downloads, 2u);
  EXPECT_EQ(c.connections_per_download, 8u);
  EXPECT_TRUE(c.check_updates_on_start);
  EXPECT_FALSE(c.auto_install_updates);
  EXPECT_TRUE(c.keep_previous_version);
  EXPECT_EQ(c.linux_runner, LinuxRunner::Auto);
  EXPECT_EQ(c.proton_path, "");
  EXPECT_TRUE(c.servers.empty());
  EXPECT_TRUE(c.trusted_keys.empty());
  EXPECT_TRUE(c.manual_entries.empty());
  EXPECT_EQ(c.scan_depth, 3u);
}

TEST_F(ConfigFile, MissingFileGivesDefaults) {
  EXPECT_EQ(load_config(dir), default_config(home.data_dir()));
  // Pending means that a file was there and was given up. Without a file there is nothing to
  // report.
  EXPECT_FALSE(dir.disregarded_config().pending());
  EXPECT_FALSE(fs::exists(home.data_dir()));  // loading creates nothing
}

// A path that exists but cannot be read as a file is treated like a missing one, not like one with
// wrong content: the defaults come back and nothing becomes pending.
TEST_F(ConfigFile, UnreadableFileGivesDefaults) {
  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(load_config(dir), default_config(home.data_dir()));
  EXPECT_FALSE(dir.disregarded_config().pending());
}

// The data directory part of install_dir is the data directory handed in,
// also the fallback below the current directory.
TEST_F(ConfigFile, InstallDirFollowsTheDataDirectory) {
  // A relative directory is kept as given and not made absolute. Comparing fs::path values goes by
  // their elements and never asks the disk, so the folder need not exist.
  EXPECT_EQ(default_config("./ludorin").install_dir, fs::path("./ludorin/games"));
  const fs::path elsewhere = home.path() / "elsewhere";
  // The file sets a key other than install_dir, so the load does find and parse a file, and the
  // missing key still has to be filled from this directory and not from the fixture's.
  write_text(config_path(elsewhere), "scan_depth = 1\n");
  EXPECT_EQ(load_config(DataDir(elsewhere)).install_dir, elsewhere / "games");
}

// Pairs a file text with the change it makes to the defaults. The change is a function and not a
// finished Config because the defaults depend on the fixture's data directory, which a table entry
// would otherwise have to repeat.
struct PartialCase {
  const char* text;
  std::function<void(Config&)> expect;  // applied to the defaults
};

// Keys in the file take the file's value; every other key keeps its default.
TEST_F(ConfigFile, PartialFiles) {
  // Zeros must be taken as written values and not as absent keys, and one case ends without a
  // newline. 9223372036854775807 is 2^63 - 1, the top of the signed 64-bit range.
  const PartialCase cases[] = {
      {"", [](Config&) {}},
      {"scan_depth = 5\n", [](Config& c) { c.scan_depth = 5; }},
      {"scan_depth = 0", [](Config& c) { c.scan_depth = 0; }},
      {"max_parallel_downloads = 0\n", [](Config& c) { c.max_parallel_downloads = 0; }},
      // Kept as written; the download manager brings it into 1 to 32.
      {"connections_per_download = 32\n", [](Config& c) { c.connections_per_download = 32; }},
      {"connections_per_download = 0\n", [](Config& c) { c.connections_per_download = 0; }},
      {"connections_per_download = 100\n", [](Config& c) { c.connections_per_download = 100; }},
      // A file from before the key existed.
      {"speed_limit_kib = 0\nmax_parallel_downloads = 3\nscan_depth = 3\n",
       [](Config& c) { c.max_parallel_downloads = 3; }},
      {"speed_limit_kib = 1\n", [](Config& c) { c.speed_limit_kib = 1; }},
      {"speed_limit_kib = 9223372036854775807\n",
       [](Config& c) { c.speed_limit_kib = 9223372036854775807ull; }},
      {"linux_runner = \"Wine\"\n", [](Config& c) { c.linux_runner = LinuxRunner::Wine; }},
      {"linux_runner = 'Umu'\n", [](Config& c) { c.linux_runner = LinuxRunner::Umu; }},
      {"check_updates_on_start = false\nkeep_previous_version = false\nauto_install_updates = true\n",
       [](Config& c) {
         // Each value is the opposite of its default, so a key that was skipped would show.
         c.check_updates_on_start = false;
         c.keep_previous_version = false;
         c.auto_install_updates = true;
       }},
      {"install_dir = 'D:\\Spiele'\nproton_path = \"GE-Proton\"\n",
       [](Config& c) {
         // The two backslashes in the C++ literal are one in the file, and TOML's single quotes
         // take it literally, so the path read is D:\Spiele.
         c.install_dir = "D:\\Spiele";
         c.proton_path = "GE-Proton";
       }},
      {"library_dirs = [\"/a\", '/b']\nservers = []\ntrusted_keys = [\"00ff\"]\n",
       [](Config& c) {
         // The empty servers list equals the default, so only the two filled lists change.
         c.library_dirs = {"/a", "/b"};
         c.trusted_keys = {"00ff"};
       }},
      {"# a comment\n\n  scan_depth   =   7   # trailing\n", [](Config& c) { c.scan_depth = 7; }},
      {"manual_entries = []\n", [](Config&) {}},
      // A manual entry without args and is_game: no arguments, not a game.
      {"[[manual_entries]]\nid = \"n\"\nname = \"Notepad\"\nexe = 'C:\\notepad.exe'\n",
       [](Config& c) { c.manual_entries = {ManualEntry{"n", "Notepad", "C:\\notepad.exe", {}, false}}; }},
      {"manual_entries = [{id = \"a\", name = \"A\", exe = \"/a\", args = [\"-x\", \"y\"], is_game = true},"
       " {is_game = false, exe = \"/b\", name = \"B\", id = \"b\"}]\n",
       [](Config& c) {
         // Inline tables must give the same entries as [[manual_entries]] blocks. The second one
         // names its keys in reverse order, so they have to be found by name and not by position.
         c.manual_entries = {ManualEntry{"a", "A", "/a", {"-x", "y"}, true},
                             ManualEntry{"b", "B", "/b", {}, false}};
       }},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so a change made for one case cannot leak into the next.
    Config expected = default_config(home.data_dir());
    c.expect(expected);
    // Comparing the whole Config also catches a key that lands in the wrong field.
    EXPECT_EQ(load_text(c.text), expected) << c.text;
    // For texts that change nothing, such as the empty one, a rejected file would give the same
    // Config. Only this check tells the two apart.
    EXPECT_FALSE(dir.disregarded_config().pending()) << c.text;
  }
}

// Keys the program does not know are read without effect, at the top level
// and inside manual entries, and are gone after the next save.
TEST_F(ConfigFile, UnknownKeysAreIgnoredAndDropped) {
  // In TOML a key after a [extra] header belongs to that table. The 9 is therefore
  // extra.scan_depth and must not replace the 2 at the top level.
  const Config loaded = load_text(
      "colour = \"green\"\n"
      "scan_depth = 2\n"
      "future = { nested = [1, 2.5, \"x\"] }\n"
      "\n"
      "[[manual_entries]]\n"
      "id = \"a\"\n"
      "name = \"A\"\n"
      "exe = \"/a\"\n"
      "icon = \"a.png\"\n"
      "\n"
      "[extra]\n"
      "scan_depth = 9\n");
  Config expected = default_config(home.data_dir());
  expected.scan_depth = 2;
  expected.manual_entries = {ManualEntry{"a", "A", "/a", {}, false}};
  EXPECT_EQ(loaded, expected);

  ASSERT_TRUE(save_config(dir, loaded).has_value());
  const std::string text = read_text(file());
  // A plain text search over the whole file. scan_depth is listed with its value 9 because the key
  // itself must still be there, with 2.
  for (const char* gone : {"colour", "future", "icon", "extra", "scan_depth = 9"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << " in\n" << text;
  EXPECT_EQ(load_config(dir), expected);
}

// Any wrong value anywhere makes the whole file count as unusable: every key
// takes its default, also the good ones before the fault.
TEST_F(ConfigFile, WholeFileRejections) {
  // A complete, valid entry. Lines appended to it without a new header fall into its table, so a
  // case can spoil args or is_game while the required keys are in place.
  const std::string entry = "[[manual_entries]]\nid = \"a\"\nname = \"A\"\nexe = \"/a\"\n";
  // TOML decides by notation: 3.0 and 1e1 are floats although their values are whole, so they do
  // not pass as integers. [manual_entries] in single brackets is one table, not an array of
  // tables. The bytes ED A0 80 would decode to U+D800, a surrogate, which UTF-8 forbids.
  const std::string cases[] = {
      "linux_runner = \"auto\"\n",
      "linux_runner = \"AUTO\"\n",
      "linux_runner = \"Proton\"\n",
      "linux_runner = \"\"\n",
      "linux_runner = 1\n",
      "speed_limit_kib = -1\n",
      "max_parallel_downloads = -5\n",
      "connections_per_download = -1\n",
      "connections_per_download = 2.5\n",
      "connections_per_download = \"8\"\n",
      "scan_depth = 2.5\n",
      "scan_depth = 3.0\n",
      "scan_depth = 1e1\n",
      "scan_depth = \"3\"\n",
      "scan_depth = inf\n",
      "scan_depth = 1979-05-27\n",
      "check_updates_on_start = \"yes\"\n",
      "auto_install_updates = 1\n",
      "keep_previous_version = [true]\n",
      "install_dir = 5\n",
      "install_dir = [\"/a\"]\n",
      "proton_path = false\n",
      "library_dirs = \"/a\"\n",
      "library_dirs = [\"/a\", 1]\n",
      "library_dirs = [[\"/a\"]]\n",
      "servers = {a = \"b\"}\n",
      "trusted_keys = [true]\n",
      "manual_entries = \"none\"\n",
      "manual_entries = [1]\n",
      "[manual_entries]\nid = \"a\"\nname = \"A\"\nexe = \"/a\"\n",
      "[[manual_entries]]\nname = \"A\"\nexe = \"/a\"\n",
      "[[manual_entries]]\nid = \"a\"\nexe = \"/a\"\n",
      "[[manual_entries]]\nid = \"a\"\nname = \"A\"\n",
      entry + "\n[[manual_entries]]\nid = \"b\"\nname = \"B\"\n",
      "[[manual_entries]]\nid = 1\nname = \"A\"\nexe = \"/a\"\n",
      entry + "args = \"-x\"\n",
      entry + "args = [\"-x\", 2]\n",
      entry + "is_game = \"true\"\n",
      entry + "exe = \"/b\"\n",             // repeated key inside a table
      "scan_depth = 1\nscan_depth = 2\n",  // repeated key
      "[a]\n[a]\n",                        // repeated table
      "scan_depth = \n",
      "scan_depth 5\n",
      "library_dirs = [\"/a\"\n",
      "proton_path = \"unterminated\n",
      "speed_limit_kib = 9223372036854775808\n",  // beyond TOML's integers
      "proton_path = \"\xff\"\n",                  // invalid UTF-8 in a value
      "# caf\xe9\n",                              // invalid UTF-8 in a comment
      "proton_path = \"\xed\xa0\x80\"\n",          // an encoded surrogate
  };
  for (const std::string& bad : cases) {
    // Without this, the mark set by the case before would satisfy the pending() check below even
    // if the current file had been accepted.
    dir.disregarded_config().clear();
    // A loader that kept the values read before the fault would return 77 here instead of 0. The
    // line has to come first: after a [[manual_entries]] header it would belong to that entry.
    EXPECT_EQ(load_text("speed_limit_kib = 77\n" + bad), default_config(home.data_dir())) << bad;
    EXPECT_TRUE(dir.disregarded_config().pending()) << bad;
  }
}

// Loading must neither rewrite nor remove a file it gives up, so the text can still be mended by
// hand.
TEST_F(ConfigFile, RejectedFileStaysOnDiskUntilTheNextSave) {
  const std::string text = "linux_runner = \"auto\"\nscan_depth = 5\n";
  EXPECT_EQ(load_text(text), default_config(home.data_dir()));
  EXPECT_EQ(read_text(file()), text);
}

// Starts from a bare Config and a fixed install_dir instead of default_config, so the expected
// texts do not depend on the machine or on the test's directory.
Config sample_config() {
  Config c;
  c.install_dir = "/home/ada/.local/share/ludorin/games";
  return c;
}

// A Config with the text it must render to, byte for byte; name only labels failures.
struct LayoutCase {
  const char* name;
  Config config;
  // The expected content of the file, not its path.
  const char* file;
};

// The exact text of the file: plain keys in table order; arrays of two or
// more elements spread over lines; manual entries as tables at the end.
TEST(ConfigLayout, ExactText) {
  Config empty = sample_config();

  // Moves the scalar settings off their defaults and shows both list layouts: the single library
  // folder stays on one line, while the three servers and the two keys get a line each, indented
  // by four spaces and with a comma also after the last.
  Config arrays = sample_config();
  arrays.library_dirs = {"/srv/games"};
  // The third server is \\nas\ludorin once C++ has read the literal. Its backslashes make the
  // writer choose single quotes, where they need no escaping.
  arrays.servers = {"https://updates.example.org/", "/mnt/server", "\\\\nas\\ludorin"};
  arrays.trusted_keys = {"aa", "bb"};
  arrays.speed_limit_kib = 1024;
  arrays.max_parallel_downloads = 0;
  arrays.connections_per_download = 1;
  arrays.check_updates_on_start = false;
  arrays.auto_install_updates = true;
  arrays.keep_previous_version = false;
  arrays.linux_runner = LinuxRunner::Wine;
  arrays.proton_path = "GE-Proton";
  arrays.scan_depth = 0;

  // With entries present, the line manual_entries = [] before scan_depth disappears and the tables
  // go to the end. They must come last: a plain key written after a table header would be read as
  // part of that entry.
  Config entries = sample_config();
  entries.install_dir = "D:\\Spiele\\Ludorin";
  entries.library_dirs = {"C:\\C-Projekte", "D:\\Projekte"};
  // The third entry covers the choice of quotes. A text with both kinds, Ada's "Spiel", gets
  // double quotes with escapes; /opt/it's fits into double quotes as it is; say "hi" goes into
  // single quotes.
  entries.manual_entries = {
      ManualEntry{"notepad", "Notepad", "C:\\Windows\\notepad.exe", {}, false},
      ManualEntry{"doom", "Doom", "/usr/games/doom", {"-iwad", "doom2.wad"}, true},
      ManualEntry{"quote", "Ada's \"Spiel\"", "/opt/it's", {"say \"hi\""}, false},
  };

  Config strings = sample_config();
  strings.proton_path = "tab\there\nnew \x01 \x7f caf\xc3\xa9";
  // a\b'c holds a backslash and a single quote. TOML's single quotes cannot contain the latter, so
  // the value gets double quotes and the backslash is doubled.
  strings.trusted_keys = {"it's", "a\\b'c"};

  // Written only when set, after the plain keys and before the entries.
  Config stale = sample_config();
  stale.stale_release_days = 30;
  stale.manual_entries = {ManualEntry{"a", "A", "/a", {}, true}};

  // Each text lists the plain keys in full, so a new key that is always written, or a new order,
  // means editing each of them.
  const LayoutCase cases[] = {
      {"stale", stale,
       "library_dirs = []\n"
       "install_dir = \"/home/ada/.local/share/ludorin/games\"\n"
       "speed_limit_kib = 0\n"
       "max_parallel_downloads = 2\n"
       "connections_per_download = 8\n"
       "check_updates_on_start = true\n"
       "auto_install_updates = false\n"
       "keep_previous_version = true\n"
       "linux_runner = \"Auto\"\n"
       "proton_path = \"\"\n"
       "servers = []\n"
       "trusted_keys = []\n"
       "scan_depth = 3\n"
       "stale_release_days = 30\n"
       "\n"
       "[[manual_entries]]\n"
       "id = \"a\"\n"
       "name = \"A\"\n"
       "exe = \"/a\"\n"
       "args = []\n"
       "is_game = true\n"},
      {"empty", empty,
       "library_dirs = []\n"
       "install_dir = \"/home/ada/.local/share/ludorin/games\"\n"
       "speed_limit_kib = 0\n"
       "max_parallel_downloads = 2\n"
       "connections_per_download = 8\n"
       "check_updates_on_start = true\n"
       "auto_install_updates = false\n"
       "keep_previous_version = true\n"
       "linux_runner = \"Auto\"\n"
       "proton_path = \"\"\n"
       "servers = []\n"
       "trusted_keys = []\n"
       "manual_entries = []\n"
       "scan_depth = 3\n"},
      {"arrays", arrays,
       "library_dirs = [\"/srv/games\"]\n"
       "install_dir = \"/home/ada/.local/share/ludorin/games\"\n"
       "speed_limit_kib = 1024\n"
       "max_parallel_downloads = 0\n"
       "connections_per_download = 1\n"
       "check_updates_on_start = false\n"
       "auto_install_updates = true\n"
       "keep_previous_version = false\n"
       "linux_runner = \"Wine\"\n"
       "proton_path = \"GE-Proton\"\n"
       "servers = [\n"
       "    \"https://updates.example.org/\",\n"
       "    \"/mnt/server\",\n"
       "    '\\\\nas\\ludorin',\n"
       "]\n"
       "trusted_keys = [\n"
       "    \"aa\",\n"
       "    \"bb\",\n"
       "]\n"
       "manual_entries = []\n"
       "scan_depth = 0\n"},
      {"entries", entries,
       "library_dirs = [\n"
       "    'C:\\C-Projekte',\n"
       "    'D:\\Projekte',\n"
       "]\n"
       "install_dir = 'D:\\Spiele\\Ludorin'\n"
       "speed_limit_kib = 0\n"
       "max_parallel_downloads = 2\n"
       "connections_per_download = 8\n"
       "check_updates_on_start = true\n"
       "auto_install_updates = false\n"
       "keep_previous_version = true\n"
       "linux_runner = \"Auto\"\n"
       "proton_path = \"\"\n"
       "servers = []\n"
       "trusted_keys = []\n"
       "scan_depth = 3\n"
       "\n"
       "[[manual_entries]]\n"
       "id = \"notepad\"\n"
       "name = \"Notepad\"\n"
       "exe = 'C:\\Windows\\notepad.exe'\n"
       "args = []\n"
       "is_game = false\n"
       "\n"
       "[[manual_entries]]\n"
       "id = \"doom\"\n"
       "name = \"Doom\"\n"
       "exe = \"/usr/games/doom\"\n"
       "args = [\n"
       "    \"-iwad\",\n"
       "    \"doom2.wad\",\n"
       "]\n"
       "is_game = true\n"
       "\n"
       "[[manual_entries]]\n"
       "id = \"quote\"\n"
       "name = \"Ada's \\\"Spiel\\\"\"\n"
       "exe = \"/opt/it's\"\n"
       "args = ['say \"hi\"']\n"
       "is_game = false\n"},
      {"strings", strings,
       "library_dirs = []\n"
       "install_dir = \"/home/ada/.local/share/ludorin/games\"\n"
       "speed_limit_kib = 0\n"
       "max_parallel_downloads = 2\n"
       "connections_per_download = 8\n"
       "check_updates_on_start = true\n"
       "auto_install_updates = false\n"
       "keep_previous_version = true\n"
       "linux_runner = \"Auto\"\n"
       "proton_path = \"tab\\there\\nnew \\u0001 \\u007F caf\xc3\xa9\"\n"
       "servers = []\n"
       "trusted_keys = [\n"
       "    \"it's\",\n"
       "    \"a\\\\b'c\",\n"
       "]\n"
       "manual_entries = []\n"
       "scan_depth = 3\n"},
  };
  for (const auto& c : cases) {
    auto text = render_config(c.config);
    // Ends the whole test and not just this case, because the lines below read *text, which is
    // there only on success.
    ASSERT_TRUE(text.has_value()) << c.name << ": " << text.error().text();
    EXPECT_EQ(*text, c.file) << c.name;
    // What is written reads back to the same settings.
    EXPECT_EQ(parse_config(*text, "/home/ada/.local/share/ludorin"), c.config) << c.name;
  }
}

// Ties saving to render_config, so what ExactText proves without a disk also holds for saved
// files. The data directory does not exist yet at this point, so save_config has to create it too.
TEST_F(ConfigFile, SaveWritesTheRenderedText) {
  Config c = default_config(home.data_dir());
  c.scan_depth = 4;
  c.servers = {"http://127.0.0.1:1/"};
  ASSERT_TRUE(save_config(dir, c).has_value());
  EXPECT_EQ(read_text(file()), render_config(c).value());
  EXPECT_EQ(load_config(dir), c);
}

TEST_F(ConfigFile, RoundTrip) {
  Config c = default_config(home.data_dir());
  c.library_dirs = {"/a b/c", "C:\\x\\", platform::path_from_utf8("\xe2\x80\x93 dash")};
  c.install_dir = "/tmp/it's \"here\"";
  c.speed_limit_kib = 9223372036854775807ull;  // TOML's largest integer
  c.max_parallel_downloads = 0;
  c.connections_per_download = 32;
  c.check_updates_on_start = false;
  c.auto_install_updates = true;
  c.keep_previous_version = false;
  c.linux_runner = LinuxRunner::Umu;
  // Three single quotes are also the mark that ends a multi-line literal string in TOML, so this
  // value breaks a writer that picks that form.
  c.proton_path = "'''";
  c.servers = {"\\\\nas\\share\\", "https://x.example/?a=\"b\""};
  c.trusted_keys = {std::string(64, 'f')};
  // The empty argument must survive as an element of its own, and the newline, the tab and 0x1F
  // have to be escaped in an id, a name and an argument.
  c.manual_entries = {ManualEntry{"id\n", "n\t", "/e", {"", "\x1f"}, true},
                      ManualEntry{"b", "B", "C:\\B\\b.exe", {"--flag='x'"}, false}};
  c.scan_depth = 1000;
  ASSERT_TRUE(save_config(dir, c).has_value());
  EXPECT_EQ(load_config(dir), c);
  EXPECT_FALSE(dir.disregarded_config().pending());
}

// Names from the user and the disk, written as UTF-8 text and read back as
// the same paths.
TEST_F(ConfigFile, UnicodeNamesRoundTrip) {
  // The emoji lies beyond U+FFFF and takes two UTF-16 units, so where paths are wide strings it
  // tests that a valid surrogate pair is accepted, unlike the lone one in invalid_unicode_path.
  for (const char* name : {"Grüße", "STRAẞE", "Ærø Ünïcödé", "İstanbul", "Spiele 😀", "日本語"}) {
    SCOPED_TRACE(name);
    Config c = default_config(home.data_dir());
    const fs::path folder = platform::join_utf8(home.path(), name);
    c.library_dirs = {folder, platform::join_utf8(folder, name)};
    c.install_dir = platform::join_utf8(folder, "games");
    c.manual_entries = {ManualEntry{name, name, platform::join_utf8(folder, std::string(name) + ".exe"), {name}, true}};
    ASSERT_TRUE(save_config(dir, c).has_value());
    EXPECT_NE(read_text(file()).find(std::string(name) + ".exe"), std::string::npos) << read_text(file());
    EXPECT_EQ(load_config(dir), c);
  }
}

// A path that is not valid Unicode: stray bytes in a POSIX name, an
// unpaired surrogate in a Windows one.
fs::path invalid_unicode_path() {
  // This is no template, so both branches are compiled on each platform and must stay valid there;
  // only the matching one runs. 0xD800 opens a surrogate pair that nothing closes, and FF and FE
  // occur nowhere in valid UTF-8.
  if constexpr (std::is_same_v<fs::path::value_type, wchar_t>)
    return fs::path(std::wstring(L"/games/") + wchar_t(0xD800));
  else
    return fs::path(std::string("/games/\xff\xfe"));
}

// Paths must be valid Unicode to be written; other strings as well.
TEST_F(ConfigFile, RenderErrors) {
  const fs::path bad_path = invalid_unicode_path();
  // Paths fail with one message, other strings and numbers with another. C3 is a lead byte with
  // nothing after it, 80 a continuation byte with nothing before it. 18446744073709551615 is 2^64
  // - 1; cast to a signed 64-bit integer it would be written as -1, a scan_depth that loading
  // refuses.
  const std::pair<std::function<void(Config&)>, const char*> cases[] = {
      {[&](Config& c) { c.library_dirs = {"/ok", bad_path}; }, "path contains invalid UTF-8 characters"},
      {[&](Config& c) { c.install_dir = bad_path; }, "path contains invalid UTF-8 characters"},
      {[&](Config& c) { c.manual_entries = {ManualEntry{"a", "A", bad_path, {}, false}}; },
       "path contains invalid UTF-8 characters"},
      {[](Config& c) { c.proton_path = "\xc3"; }, "an error occurred when writing a value"},
      {[](Config& c) { c.servers = {"a", "b\xff"}; }, "an error occurred when writing a value"},
      {[](Config& c) { c.manual_entries = {ManualEntry{"a", "A", "/a", {"\x80"}, false}}; },
       "an error occurred when writing a value"},
      // TOML integers are signed 64-bit: a larger count cannot be written
      // (it would make the whole file unreadable at the next start).
      {[](Config& c) { c.speed_limit_kib = 9223372036854775808ull; }, "an error occurred when writing a value"},
      {[](Config& c) { c.scan_depth = 18446744073709551615ull; }, "an error occurred when writing a value"},
  };
  // Gives a failing save something to lose: the old settings must still be there after each case.
  write_text(file(), "scan_depth = 6\n");
  for (const auto& [change, message] : cases) {
    Config c = default_config(home.data_dir());
    change(c);
    auto text = render_config(c);
    ASSERT_FALSE(text.has_value()) << message;
    EXPECT_EQ(text.error().text(), message);
    // The same message as from render_config, and an untouched file, show that rendering has to
    // succeed before the old file is replaced.
    auto saved = save_config(dir, c);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().text(), message);
    EXPECT_EQ(read_text(file()), "scan_depth = 6\n");  // nothing written
    EXPECT_FALSE(fs::exists(home.data_dir() / "config.tmp"));
  }
}

TEST_F(ConfigFile, SaveFailureCarriesTheSystemText) {
  // Puts a plain file where the data directory should be, so the folder for config.toml can
  // neither be created nor entered.
  write_text(home.path() / "data" / "ludorin", "a file where the folder belongs");
  auto saved = save_config(dir, default_config(home.data_dir()));
  ASSERT_FALSE(saved.has_value());
  // One link in the chain: the system's text is the whole message, with no further context around
  // it.
  EXPECT_EQ(saved.error().chain().size(), 1u);
  // The expected text is made from the error code by the same function, as the system's wording
  // differs between platforms.
  EXPECT_EQ(saved.error().text(), os_error_text(std::make_error_code(std::errc::not_a_directory)));
}

TEST(LinuxRunnerNames, OnlyTheExactForms) {
  // Goes from value to name and back, so the two functions cannot drift apart. A new runner has to
  // be added to this list by hand.
  for (LinuxRunner r : {LinuxRunner::Auto, LinuxRunner::Umu, LinuxRunner::Wine})
    EXPECT_EQ(parse_linux_runner(linux_runner_name(r)), r);
  // Neither case nor surrounding blanks are forgiven, and an unknown name gives no value instead
  // of falling back to Auto.
  for (const char* bad : {"auto", "umu", "WINE", " Auto", "Auto ", "", "Proton"})
    EXPECT_FALSE(parse_linux_runner(bad).has_value()) << bad;
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// An empty install_dir would install into the working directory: it counts
// as absent, so the default holds.
TEST_F(ConfigFile, EmptyInstallDirCountsAsAbsent) {
  EXPECT_EQ(load_text("install_dir = \"\"\nscan_depth = 5\n").install_dir, home.data_dir() / "games");
  EXPECT_EQ(load_text("install_dir = ''\n").install_dir, home.data_dir() / "games");
  // A rejected file would yield the same install_dir, so this is what shows that the empty string
  // was skipped and not taken as a fault.
  EXPECT_FALSE(dir.disregarded_config().pending());
}

// Why a file was disregarded comes with the defaults, for the notice at
// start; a missing file is no problem.
TEST_F(ConfigFile, ReadingNamesWhyAFileWasDisregarded) {
  // The second text is only a part of the message. A fault inside an entry, here the missing id,
  // is reported under the top-level key manual_entries. For a syntax error the line is fixed and
  // the column left open.
  const std::pair<const char*, const char*> cases[] = {
      {"linux_runner = \"auto\"\n", "ungültiger Wert bei linux_runner"},
      {"scan_depth = -1\n", "ungültiger Wert bei scan_depth"},
      {"[[manual_entries]]\nname = \"A\"\nexe = \"/a\"\n", "ungültiger Wert bei manual_entries"},
      {"scan_depth = \n", "(Zeile 1, Spalte "},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text);
    write_text(file(), text);
    // read_config hands back the settings and the reason together, so value is usable even when
    // problem is set.
    const Loaded<Config> loaded = read_config(dir);
    EXPECT_EQ(loaded.value, default_config(home.data_dir()));
    ASSERT_TRUE(loaded.problem);
    EXPECT_NE(loaded.problem->text().find(reason), std::string::npos) << loaded.problem->text();
  }
  // The loop leaves its last bad file behind, which would still be reported if it were not removed
  // first.
  fs::remove(file());
  EXPECT_FALSE(read_config(dir).problem);
}

}  // namespace
}  // namespace ludorin

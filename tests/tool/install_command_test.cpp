// ludorin-tool install in this process, against a folder server.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "core/config.h"
#include "core/paths.h"
#include "core/state.h"
#include "server/sha256.h"
#include "support/run_tool.h"
#include "tool/install_command_fixture.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tool/tool.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

using test::InstallCommandTest;
using Outcome = test::ToolOutcome;

// Both installs go into the history of state.json as the window's do.
TEST_F(InstallCommandTest, InstallsAndUpdatesWithTheSavedSettingsAndRecordsTheHistory) {
  publish("1");
  auto first = install();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_NE(first.out.find("Demo 1: Fertig\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Installiert: Demo 1 in " + target().string() + "\n"), std::string::npos) << first.out;
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
  ASSERT_EQ(load_state(DataDir(data_dir())).history.size(), 1u);
  EXPECT_FALSE(fs::exists(data_dir() / "downloads" / "demo"));

  test::write_text(target() / "spielstand.sav", "mein Stand");
  test::write_text(build() / "daten" / "level.dat", "neu");
  publish("2");
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_NE(update.out.find("Installiert: Demo 2 in "), std::string::npos) << update.out;
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), "neu");
  EXPECT_EQ(test::read_text(target() / "spielstand.sav"), "mein Stand");
  EXPECT_EQ(test::read_text(games() / "demo.old" / "daten" / "level.dat"), std::string(100'000, 'x'));
  const State state = load_state(DataDir(data_dir()));
  ASSERT_EQ(state.history.size(), 2u);
  EXPECT_EQ(state.history[0].name, "Demo 1");
  EXPECT_EQ(state.history[1].name, "Demo 2");
  EXPECT_TRUE(state.history[0].ok && state.history[1].ok);
  EXPECT_EQ(state.total_downloaded, state.history[0].bytes + state.history[1].bytes);
}

TEST_F(InstallCommandTest, FailuresEndWithTheErrorChainAndStatusOne) {
  publish("1");
  const std::string other_key(64, 'a');
  // The object of the level is gone from the server.
  const std::string missing = (fs::path(srv()) / "demo" / "objects" / sha256_hex(std::string(100'000, 'x'))).string();
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool remove_object;
    const char* error_start;
  };
  const Case cases[] = {
      {"untrusted key", {"--key", other_key}, false, "Fehler: Signatur passt zu keinem vertrauenswürdigen Schlüssel"},
      {"missing object", {"--install-dir", (dir_ / "anderswo").string()}, true, "Fehler: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove_object) fs::remove(missing);
    auto r = install(c.extra);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.error_start, 0), 0u) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(dir_ / "anderswo" / "demo"));
  }
  // The refused release fetched nothing; the failed transfer is history.
  const State state = load_state(DataDir(data_dir()));
  ASSERT_EQ(state.history.size(), 1u);
  EXPECT_FALSE(state.history[0].ok);
}

// A negative limit is no limit and no parallel download is none: both are
// refused with a message before anything is fetched, instead of becoming
// "unlimited" or one; so is a number of connections outside 1 to 32.
TEST_F(InstallCommandTest, NegativeOrZeroCountsAreRefused) {
  publish("1");
  struct Case {
    std::vector<std::string> extra;
    int status;
    const char* error;  // "": none
  };
  const Case cases[] = {
      {{"--limit", "-5"}, 1, "Fehler: --limit -5: die Grenze muss 0 (unbegrenzt) oder mehr KiB/s sein\n"},
      {{"--limit=-1"}, 1, "Fehler: --limit -1: die Grenze muss 0 (unbegrenzt) oder mehr KiB/s sein\n"},
      {{"--parallel", "0"}, 1, "Fehler: --parallel 0: mindestens 1 Download gleichzeitig\n"},
      {{"--parallel", "-3"}, 1, "Fehler: --parallel -3: mindestens 1 Download gleichzeitig\n"},
      {{"--connections", "0"}, 1, "Fehler: --connections 0: 1 bis 32 Verbindungen pro Download\n"},
      {{"--connections", "33"}, 1, "Fehler: --connections 33: 1 bis 32 Verbindungen pro Download\n"},
      {{"--limit", "0", "--parallel", "1"}, 0, ""},
      {{"--connections", "1"}, 0, ""},
      {{"--connections", "32"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.front() + " " + (c.extra.size() > 1 ? c.extra[1] : ""));
    fs::remove_all(games());
    auto r = install(c.extra);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(fs::exists(target()), c.status == 0);
  }
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// Installing what is installed already would replace the rollback copy
// with a second copy of the current version.
TEST_F(InstallCommandTest, AReleaseInstalledAsItIsIsLeftAlone) {
  publish("1");
  ASSERT_EQ(install().status, 0);
  test::write_text(build() / "daten" / "level.dat", "neu");
  publish("2");
  ASSERT_EQ(install().status, 0);
  const fs::path previous = games() / "demo.old";
  ASSERT_EQ(test::read_text(previous / "daten" / "level.dat"), std::string(100'000, 'x'));

  // As a run killed after its install leaves the download behind.
  test::write_text(data_dir() / "downloads" / "demo" / (std::string(64, 'a') + ".part"), "rest");
  auto again = install();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Demo 2 ist bereits installiert\n");
  EXPECT_EQ(test::read_text(previous / "daten" / "level.dat"), std::string(100'000, 'x'));
  EXPECT_FALSE(fs::exists(data_dir() / "downloads" / "demo"));
}

// A server that goes back to an older signed release (a replay, a stale
// mirror) does not take the installation back with it.
TEST_F(InstallCommandTest, AServerServingAnOlderReleaseThanSeenIsNotFollowed) {
  publish("2");
  ASSERT_EQ(install().status, 0);
  test::write_text(build() / "daten" / "level.dat", "alt");
  publish("1");
  const auto back = install();
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(back.err, "Fehler: Server liefert eine ältere Version als zuvor (1)\n");
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

using test::InstallCommandTest;

// Mistakes in the call are said before anything is fetched, each naming
// what it is about.
TEST_F(InstallCommandTest, UnusableCallsAreRefusedBeforeAnyDownload) {
  publish("1");
  test::write_text(dir_ / "eine-datei", "x");
  const fs::path under_file = dir_ / "eine-datei" / "spiele";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error_start;
  };
  const Case cases[] = {
      {"short key", {"install", "--server", srv(), "--id", "demo", "--key", "abc123"},
       "Fehler: --key abc123: kein öffentlicher Schlüssel (64 Hexadezimalziffern erwartet)\n"},
      {"key with a stray letter",
       {"install", "--server", srv(), "--id", "demo", "--key", std::string(63, 'a') + "g"},
       "Fehler: --key " + std::string(63, 'a') + "g: kein öffentlicher Schlüssel"},
      {"folder below a file", {"install", "--server", srv(), "--id", "demo", "--install-dir", under_file.string()},
       "Fehler: Installationsordner " + under_file.string() + " kann nicht angelegt werden: "},
      {"folder is a file", {"install", "--server", srv(), "--id", "demo", "--install-dir", (dir_ / "eine-datei").string()},
       "Fehler: Installationsordner " + (dir_ / "eine-datei").string() + " "},
      {"second id unknown", {"install", "--server", srv(), "--id", "demo", "--id", "fehlt"}, "Fehler: fehlt: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = run_tool(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.error_start, 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(data_dir() / "downloads" / "demo"));
  }
}

}  // namespace
}  // namespace ludorin

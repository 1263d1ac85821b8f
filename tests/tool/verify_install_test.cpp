// ludorin-tool verify-install against an installation from a signed HTTP
// server that logs what it is asked for.
#include <gtest/gtest.h>

#include "core/config.h"
#include "download/signed_release_server.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

// Installs demo 1.0 and then 1.1 from the signed server, so each test starts with version 1.1 in
// place and 1.0 beside it as demo.old. The tool runs against this fixture's data folder, which is
// how it finds the settings saved by SetUp.
class VerifyInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be saved before the first install: the tool takes the trusted key and the target
    // folder from it.
    Config config = default_config(data.root());
    config.install_dir = games;
    config.trusted_keys = {server.public_key()};
    // Leaves 1.0 in demo.old, which the repair test compares before and after.
    config.keep_previous_version = true;
    ASSERT_TRUE(save_config(data, config));
    server.publish("demo", "1.0", {{"bin/spiel", "alt"}});
    ASSERT_EQ(tool({"install", "--server", server.url(), "--id", "demo"}).status, 0);
    server.publish("demo", "1.1", files);
    auto installed = tool({"install", "--server", server.url(), "--id", "demo"});
    ASSERT_EQ(installed.status, 0) << installed.err;
  }
  test::ToolOutcome tool(std::vector<std::string> args) { return test::run_tool_command(std::move(args), {data.root()}); }
  test::ToolOutcome verify(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"verify-install", "--id", "demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return tool(args);
  }
  // Changes one file, removes one and adds one that belongs to no release; bin/spiel and
  // daten/c.dat stay whole.
  void damage() {
    test::write_text(target / "daten" / "a.dat", "von Hand geändert");
    fs::remove(target / "daten" / "b.dat");
    test::write_text(target / "spielstand.sav", "mein Stand");
  }

  test::TempDir dir;
  const DataDir data{dir / "data"};
  // Members are set up in the order they are declared: dir must come before data and games, and
  // games before target.
  const fs::path games = dir / "spiele", target = games / "demo";
  test::SignedReleaseServer server;
  const std::map<std::string, std::string> files{
      {"bin/spiel", "programm"}, {"daten/a.dat", std::string(3000, 'a')}, {"daten/b.dat", "bbb"}, {"daten/c.dat", "c"}};
};

TEST_F(VerifyInstall, AWholeInstallationPasses) {
  auto outcome = verify();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "Alle Dateien von demo 1.1 sind unverändert\n");
}

TEST_F(VerifyInstall, ChangedMissingAndExtraFilesAreNamedAndNothingChanges) {
  damage();
  auto outcome = verify();
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  // The extra file is named but not counted as damage, so the total is 2.
  EXPECT_EQ(outcome.out,
            "Verändert: daten/a.dat\nFehlt: daten/b.dat\nZusätzlich (bleibt unberührt): spielstand.sav\n"
            "2 Dateien beschädigt\n");
  EXPECT_EQ(test::read_text(target / "daten" / "a.dat"), "von Hand geändert");
}

TEST_F(VerifyInstall, RepairFetchesExactlyTheDamagedFilesAndLeavesTheRestAlone) {
  damage();
  const std::string kept_previous = test::read_text(games / "demo.old" / "bin" / "spiel");
  const int objects = server.object_requests();
  auto outcome = verify({"--repair"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  // One request each for a.dat and b.dat; the files that are still whole are not fetched again.
  EXPECT_EQ(server.object_requests(), objects + 2);
  EXPECT_EQ(server.count("/demo/objects/" + sha256_hex(files.at("daten/a.dat"))), 2);  // install and repair
  for (const auto& [path, content] : files) EXPECT_EQ(test::read_text(target / path), content) << path;
  EXPECT_EQ(test::read_text(target / "spielstand.sav"), "mein Stand");
  EXPECT_EQ(test::read_text(games / "demo.old" / "bin" / "spiel"), kept_previous);
  EXPECT_NE(outcome.out.find("Alle Dateien von demo 1.1 sind wieder in Ordnung\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(verify().status, 0);
}

TEST_F(VerifyInstall, AServerWithoutTheInstalledVersionSaysSoAndRepairsNothing) {
  damage();
  // 1.2 holds the same files, so the contents needed for the repair are still on offer; the
  // different version alone makes it stop.
  server.publish("demo", "1.2", files);
  auto outcome = verify({"--repair"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("Server bietet Version 1.1 nicht mehr an (aktuell 1.2) – bitte normal aktualisieren"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("ludorin-tool install --server " + server.url() + " --id demo"), std::string::npos);
  EXPECT_FALSE(fs::exists(target / "daten" / "b.dat"));
}

TEST_F(VerifyInstall, NoIndexIsAnError) {
  fs::remove(target / ".ludorin" / "files.json");
  auto outcome = verify();
  // Sets this apart from the 1 for damaged files: without the index there is nothing to compare
  // the files with.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "Fehler: Kein lesbarer Installationsindex in " + target.string() + "\n");
}

}  // namespace
}  // namespace ludorin

// ludorin-tool install in this process, against a folder server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "core/config.h"
#include "core/paths.h"
#include "server/sha256.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tool/tool.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

using Outcome = test::ToolOutcome;

class InstallCommandTest : public ::testing::Test {
 protected:
  Outcome run_tool(std::vector<std::string> args) {
    return test::run_tool_command(std::move(args), {data_dir()});
  }
  fs::path data_dir() const { return dir_ / "data" / "ludorin"; }
  fs::path games() const { return dir_ / "spiele"; }
  fs::path target() const { return games() / "demo"; }
  std::string srv() const { return (dir_ / "srv").string(); }
  fs::path build() const { return dir_ / "build"; }

  void SetUp() override {
    test::write_text(build() / "bin" / "spiel", "#!/bin/sh\n");
    test::write_text(build() / "daten" / "level.dat", std::string(100'000, 'x'));
    auto key = run_tool({"keygen", "--secret", (dir_ / "secret.key").string()});
    ASSERT_EQ(key.status, 0) << key.err;
    public_key_ = key.out.substr(0, 64);
    Config config = default_config(data_dir());
    config.install_dir = games();
    config.trusted_keys = {public_key_};
    config.keep_previous_version = true;
    ASSERT_TRUE(save_config(DataDir(data_dir()), config));
  }
  void publish(const std::string& version) {
    auto p = run_tool({"publish", "--secret", (dir_ / "secret.key").string(), "--server", srv(), "--id", "demo",
                       "--name", "Demo", "--version", version, "--build", "linux=" + build().string(), "--exe",
                       "linux=bin/spiel"});
    ASSERT_EQ(p.status, 0) << p.err;
  }
  Outcome install(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"install", "--server", srv(), "--id", "demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tool(args);
  }

  test::TempDir dir_;
  std::string public_key_;
};

TEST_F(InstallCommandTest, InstallsAndUpdatesWithTheSavedSettingsAndLeavesTheStateFileAlone) {
  publish("1");
  auto first = install();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_NE(first.out.find("Demo 1: Fertig\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Installiert: Demo 1 in " + target().string() + "\n"), std::string::npos) << first.out;
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
  EXPECT_FALSE(fs::exists(state_path(data_dir())));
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
  EXPECT_FALSE(fs::exists(state_path(data_dir())));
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
    EXPECT_FALSE(fs::exists(state_path(data_dir())));
  }
}

TEST_F(InstallCommandTest, CtrlCPausesAndTheNextRunContinuesThePartialFile) {
  const std::string level(2 << 20, 'L');
  test::write_text(build() / "daten" / "level.dat", level);
  publish("1");
  const fs::path part = data_dir() / "downloads" / "demo" / (sha256_hex(level) + ".part");

  Outcome interrupted;
  std::jthread run([&] { interrupted = install({"--limit", "64"}); });
  // The handler is in place once the transfer runs.
  ASSERT_TRUE(test::wait_until([&] { return fs::exists(part) && fs::file_size(part) > 0; }));
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  run.join();
  EXPECT_EQ(interrupted.status, 1);
  EXPECT_NE(interrupted.err.find("Angehalten – der nächste Aufruf setzt den Download fort\n"), std::string::npos)
      << interrupted.err;
  ASSERT_TRUE(fs::exists(part));
  const auto kept = fs::file_size(part);
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, level.size());
  EXPECT_FALSE(fs::exists(target()));

  auto resumed = install();
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), level);
}

}  // namespace
}  // namespace ludorin

/*
 * Gives each test its own folder with a key pair, a Linux build and a Windows build, and runs tool
 * commands on it with a private data folder and a FakeClock. SetUp writes the builds and then runs
 * keygen, whose output supplies public_key_; publish signs with the secret file that run left
 * behind. Nothing is published until a test calls publish.
 */
#pragma once
// ludorin-tool run in this process against a private folder with a key and
// a Linux and a Windows build to publish.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace ludorin::test {

using Outcome = ToolOutcome;

class ToolTest : public ::testing::Test {
 protected:
  Outcome run_tool(std::vector<std::string> args) {
    return run_tool_command(std::move(args), {data_dir(), &clock_});
  }
  std::filesystem::path data_dir() const { return dir_ / "data" / "ludorin"; }

  void SetUp() override {
    write_text(dir_ / "lin" / "bin" / "spiel", "linux-programm");
    write_text(dir_ / "lin" / "daten" / "a.dat", "gleich");
    write_text(dir_ / "lin" / "daten" / "b.dat", "gleich");
    write_text(dir_ / "win" / "Spiel.exe", "MZ");
    auto key = run_tool({"keygen", "--secret", secret()});
    ASSERT_EQ(key.status, 0) << key.err;
    // Keeps the 64 characters of the key itself and drops what keygen prints after them, so the
    // value can go straight to --key.
    public_key_ = key.out.substr(0, 64);
  }
  std::string secret() const { return (dir_ / "secret.key").string(); }
  std::string srv() const { return (dir_ / "srv").string(); }
  Outcome publish(std::vector<std::string> extra, const std::string& id = "demo") {
    std::vector<std::string> args{"publish", "--secret", secret(), "--server", srv(), "--id", id,
                                  "--name", "Demo", "--version", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tool(args);
  }
  // The untidy linux=./bin//spiel lets a test see that the manifest gets bin/spiel, and the
  // repeated --args must add up, in order, to --voll and -x.
  std::vector<std::string> both_builds() const {
    return {"--build", "linux=" + (dir_ / "lin").string(), "--exe", "linux=./bin//spiel",
            "--build", "windows=" + (dir_ / "win").string(), "--exe", "windows=Spiel.exe",
            "--args", "windows=--voll", "--args", "windows=-x"};
  }

  TempDir dir_;
  FakeClock clock_;
  std::string public_key_;
};

}  // namespace ludorin::test

/*
 * Prepares a build folder, a key pair and a saved configuration, then lets a test call the tool's
 * commands. SetUp() has to come first, because publish() signs with the secret key and install()
 * relies on the trusted public one. A test publishes a version, installs it, and may change
 * build() before it publishes the next. The folders lie in one temporary folder that goes away
 * with the fixture.
 */
#pragma once
// ludorin-tool install in this process against a folder server: a key, a
// build to publish and saved settings that trust the key.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/paths.h"
#include "platform/system.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace ludorin::test {

namespace fs = std::filesystem;

using Outcome = ToolOutcome;

class InstallCommandTest : public ::testing::Test {
 protected:
  Outcome run_tool(std::vector<std::string> args) {
    return run_tool_command(std::move(args), {data_dir()});
  }
  fs::path data_dir() const { return base_ / "data" / "ludorin"; }
  fs::path games() const { return base_ / "spiele"; }
  fs::path target() const { return games() / "demo"; }
  std::string srv() const { return (base_ / "srv").string(); }
  fs::path build() const { return base_ / "build"; }

  void SetUp() override {
    write_text(build() / "bin" / "spiel", "#!/bin/sh\n");
    write_text(build() / "daten" / "level.dat", std::string(100'000, 'x'));
    auto key = run_tool({"keygen", "--secret", (base_ / "secret.key").string()});
    ASSERT_EQ(key.status, 0) << key.err;
    // The public key is the first 64 characters of the output; anything after them must not get
    // into trusted_keys.
    public_key_ = key.out.substr(0, 64);
    Config config = default_config(data_dir());
    config.install_dir = games();
    config.trusted_keys = {public_key_};
    // An update then leaves the replaced version in demo.old, which the tests look into.
    config.keep_previous_version = true;
    ASSERT_TRUE(save_config(DataDir(data_dir()), config));
  }
  // A build for the system the tests run on.
  void publish(const std::string& version) {
    const std::string os(platform::os_key(platform::kThisOs));
    auto p = run_tool({"publish", "--secret", (base_ / "secret.key").string(), "--server", srv(), "--id", "demo",
                       "--name", "Demo", "--version", version, "--build", os + "=" + build().string(), "--exe",
                       os + "=" + exe_});
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(p.status, 0) << p.err;
  }
  Outcome install(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"install", "--server", srv(), "--id", "demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_tool(args);
  }

  TempDir dir_;
  // Initialised from dir_, so it must stay declared after it.
  fs::path base_ = dir_.path();  // where every folder of the test lies
  std::string exe_ = "bin/spiel";
  std::string public_key_;
};

}  // namespace ludorin::test

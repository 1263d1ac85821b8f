#pragma once
// ludorin-tool install attacked by what a hostile server, file or
// environment can do: every case starts from an installed version 1 with a
// save file of the user's, and checks afterwards that nothing outside the
// data directory and the install folder changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "install/installed_index.h"
#include "support/temp_dir.h"
#include "tool/install_command_fixture.h"

namespace ludorin::test {

class SafeInstallTest : public InstallCommandTest {
 protected:
  void SetUp() override {
    InstallCommandTest::SetUp();
    publish("1");
    auto first = install();
    ASSERT_EQ(first.status, 0) << first.err;
    write_text(target() / "spielstand.sav", "mein Stand");
    write_text(outside() / "wichtig.txt", "nicht anfassen");
    std::filesystem::create_directories(outside() / "leer");
    before_ = outside_snapshot();
  }

  std::filesystem::path outside() const { return dir_ / "aussen"; }
  std::filesystem::path downloads() const { return data_dir() / "downloads"; }

  // Every entry below the test folder but the data directory, the install
  // folder, the server and the build the publisher works in: files with
  // their content, links with their target.
  std::map<std::string, std::string> outside_snapshot() const {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(dir_.path()); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = it->path().lexically_relative(dir_.path());
      const std::string top = rel.begin()->string();
      if (top == "data" || top == "spiele" || top == "srv" || top == "build") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_symlink()) seen[rel.generic_string()] = "link to " + fs::read_symlink(it->path()).string();
      else if (it->is_regular_file()) seen[rel.generic_string()] = read_text(it->path());
      else seen[rel.generic_string()] = it->is_directory() ? "folder" : "other";
    }
    return seen;
  }
  void expect_outside_unchanged() const { EXPECT_EQ(outside_snapshot(), before_); }

  // Version 1 in place with the user's file, as after a refused install.
  void expect_version_1_intact() const {
    EXPECT_EQ(read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
    EXPECT_EQ(read_text(target() / "spielstand.sav"), "mein Stand");
    const auto index = read_installed_index(target());
    ASSERT_TRUE(index);
    EXPECT_EQ(index->version, "1");
  }
  std::string installed_version() const {
    const auto index = read_installed_index(target());
    return index ? index->version : "";
  }

  std::map<std::string, std::string> before_;
};

}  // namespace ludorin::test

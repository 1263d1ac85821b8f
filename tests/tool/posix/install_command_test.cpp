// Ctrl-C during ludorin-tool install, sent as SIGINT to this process. On
// Windows Ctrl-C reaches a program only through its console, and Wine sends
// no console events.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "server/sha256.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "tool/install_command_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::InstallCommandTest;
using Outcome = test::ToolOutcome;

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
  EXPECT_EQ(interrupted.status, 130);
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

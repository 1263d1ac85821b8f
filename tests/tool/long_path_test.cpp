// Publish, install, start, rollback and uninstall where every folder lies
// deeper than the 260 characters that Windows paths once could not pass.
#include <gtest/gtest.h>

#include "install/previous_version.h"
#include "launch/launch_plan.h"
#include "launch/play_session.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "support/program_that_exits.h"
#include "support/shown_args.h"
#include "tool/install_command_fixture.h"

namespace ludorin::test {
namespace {

class LongPathTest : public InstallCommandTest {
 protected:
  LongPathTest() {
    while (base_.native().size() < 300) base_ /= "ein-ordner-mit-einem-recht-langen-namen";
  }
};

TEST_F(LongPathTest, EveryStepWorksInAFolderPastTheClassicLimit) {
  ASSERT_GT(target().native().size(), 300u);
  LibraryEntry entry;
  give_program_that_exits(entry, build());
  const LaunchTarget& program = platform::kThisOs == platform::Os::Windows ? *entry.windows : *entry.linux;
  exe_ = platform::generic_utf8_text(program.exe);

  publish("1");
  ASSERT_EQ(install().status, 0);
  test::write_text(build() / "neu.txt", "2");
  publish("2");
  const auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(read_text(target() / "neu.txt"), "2");
  EXPECT_TRUE(fs::exists(games() / "demo.old" / program.exe));

  // Starten: the program runs in its long folder.
  entry.dir = target();
  auto plan = plan_launch(entry, platform::kThisOs, LaunchSettings{}, RunnerAvailability{});
  ASSERT_TRUE(plan) << plan.error().text();
  // On Windows the program is the test program that says what it received.
  const fs::path shown = base_ / "gezeigt.txt";
  plan->process.env[kShowArgsOut] = platform::utf8_text(shown);
  auto started = start_planned(*plan);
  ASSERT_TRUE(started) << started.error().text();
  auto status = platform::wait_for_process(*started);
  ASSERT_TRUE(status) << status.error().text();
  if (platform::kThisOs == platform::Os::Windows) {
    EXPECT_EQ(*status, 7);
    EXPECT_TRUE(read_shown_args(shown));
  } else {
    EXPECT_EQ(*status, 0);
  }

  // "Vorherige Version", and back.
  ASSERT_TRUE(exchange_previous_version(games(), "demo"));
  EXPECT_FALSE(fs::exists(target() / "neu.txt"));
  ASSERT_TRUE(exchange_previous_version(games(), "demo"));
  EXPECT_EQ(read_text(target() / "neu.txt"), "2");

  // "Deinstallieren" takes both versions and nothing beside them.
  test::write_text(games() / "anderes" / "bleibt.txt", "x");
  const auto removed = remove_installation(games(), "demo");
  ASSERT_TRUE(removed) << removed.error().text();
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(games() / "demo.old"));
  EXPECT_EQ(read_text(games() / "anderes" / "bleibt.txt"), "x");
}

}  // namespace
}  // namespace ludorin::test

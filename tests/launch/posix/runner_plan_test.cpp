// Windows programs through a Linux runner, with Linux paths for the
// prefixes.
#include <gtest/gtest.h>

#include "launch/launch_plan.h"
#include "launch/windows_entry.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::windows_entry;
using test::write_text;

// Covers the whole umu plan: the command line, the working directory, the prefix and how the
// environment is put together from the entry and the settings.
TEST(PlanLaunch, ThroughUmuRun) {
  TempDir dir;
  write_text(dir / "bin" / "spiel.exe", "MZ");
  const RunnerAvailability runners{"/opt/umu/umu-run", "/usr/bin/wine"};
  LaunchSettings settings{LinuxRunner::Auto, "GE-Proton", "/data/prefixes"};
  auto entry = windows_entry(dir.path(), {"bin/spiel.exe", {"--fenster", "zwei Worte"}, {{"DXVK_HUD", "1"}}});
  // Both runners are available and the choice is Auto, so umu-run must win over wine.
  auto plan = plan_launch(entry, Os::Linux, settings, runners);
  ASSERT_TRUE(plan) << plan.error().text();
  EXPECT_EQ(plan->exe, dir / "bin" / "spiel.exe");
  EXPECT_EQ(plan->process.program, fs::path("/opt/umu/umu-run"));
  // The runner becomes the program, and the exe moves to the front of the arguments with its full
  // path. The entry's own arguments follow in order, each still one element even with a space
  // inside.
  EXPECT_EQ(plan->process.args,
            (std::vector<std::string>{(dir / "bin" / "spiel.exe").string(), "--fenster", "zwei Worte"}));
  EXPECT_EQ(plan->process.workdir, dir / "bin");
  // The prefix is the configured folder plus the entry's id, so two entries with different ids do
  // not share one.
  EXPECT_EQ(plan->wine_prefix, fs::path("/data/prefixes/stern"));
  // The entry's DXVK_HUD is kept beside the three variables added for umu.
  EXPECT_EQ(plan->process.env, (std::map<std::string, std::string>{{"DXVK_HUD", "1"},
                                                                   {"GAMEID", "umu-default"},
                                                                   {"PROTONPATH", "GE-Proton"},
                                                                   {"WINEPREFIX", "/data/prefixes/stern"}}));

  // Without a Proton choice PROTONPATH stays unset; the manifest may bring
  // its own prefix and game id, but not override the user's Proton choice.
  settings.proton_path.clear();
  // Assigning replaces the whole map, so DXVK_HUD is gone from the next expectation.
  entry.windows->env = {{"WINEPREFIX", "/own"}, {"GAMEID", "umu-1234"}, {"PROTONPATH", "from-manifest"}};
  plan = plan_launch(entry, Os::Linux, settings, runners);
  ASSERT_TRUE(plan);
  // With a prefix named by the manifest, the plan carries none of its own, and the variable passes
  // through untouched.
  EXPECT_FALSE(plan->wine_prefix);
  // The manifest's PROTONPATH gets through only because the setting is empty at this point.
  EXPECT_EQ(plan->process.env, (std::map<std::string, std::string>{
                                   {"GAMEID", "umu-1234"}, {"PROTONPATH", "from-manifest"}, {"WINEPREFIX", "/own"}}));
  // The entry is unchanged and still says "from-manifest", so this step shows the setting winning
  // over it.
  settings.proton_path = "GE-Proton";
  plan = plan_launch(entry, Os::Linux, settings, runners);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->process.env.at("PROTONPATH"), "GE-Proton");
}

TEST(PlanLaunch, ThroughWine) {
  TempDir dir;
  write_text(dir / "spiel.exe", "MZ");
  // Both runners are available again, so it is the explicit choice of Wine that decides here, not
  // what was found.
  const RunnerAvailability runners{"/opt/umu/umu-run", "/usr/bin/wine"};
  // A Proton choice is set although Wine runs the program, which lets the environment check below
  // notice it leaking through.
  const LaunchSettings settings{LinuxRunner::Wine, "GE-Proton", "/data/prefixes"};
  auto plan = plan_launch(windows_entry(dir.path(), {"spiel.exe", {"-x"}}), Os::Linux, settings, runners);
  ASSERT_TRUE(plan) << plan.error().text();
  EXPECT_EQ(plan->process.program, fs::path("/usr/bin/wine"));
  EXPECT_EQ(plan->process.args, (std::vector<std::string>{(dir / "spiel.exe").string(), "-x"}));
  // No Proton variables for Wine.
  EXPECT_EQ(plan->process.env, (std::map<std::string, std::string>{{"WINEPREFIX", "/data/prefixes/stern"}}));
}

}  // namespace
}  // namespace ludorin

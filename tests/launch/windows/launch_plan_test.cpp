#include "launch/launch_plan.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

const LaunchSettings kWindowsSettings{LinuxRunner::Auto, "", "prefixes"};

// A folder written with "/" as manifests and settings often have it: the
// exe joins on with a backslash and keeps its own separators.
TEST(PlanLaunchWindows, ExeBelowAFolderWrittenWithSlashes) {
  test::TempDir dir;
  test::write_text(dir / "Stern" / "bin" / "spiel.exe", "MZ");
  const fs::path folder = (dir / "Stern").generic_u8string();
  LibraryEntry entry;
  entry.id = "stern";
  entry.dir = folder;
  entry.windows = LaunchTarget{"bin/spiel.exe", {"a b"}};
  // Runners found on Linux never matter here.
  const RunnerAvailability runners{"umu-run", "wine"};

  auto plan = plan_launch(entry, Os::Windows, kWindowsSettings, runners);
  ASSERT_TRUE(plan) << plan.error().text();
  EXPECT_EQ(plan->process.program, dir / "Stern" / "bin" / "spiel.exe");
  EXPECT_EQ(plan->process.workdir, dir / "Stern" / "bin");
  EXPECT_EQ(plan->process.args, (std::vector<std::string>{"a b"}));
  EXPECT_FALSE(plan->wine_prefix);

  entry.windows = LaunchTarget{"bin/fehlt.exe"};
  plan = plan_launch(entry, Os::Windows, kWindowsSettings, runners);
  ASSERT_FALSE(plan);
  // Shown by Windows rules, whatever separators the folder and the entry use.
  const std::u8string shown = (dir / "Stern" / "bin" / "fehlt.exe").u8string();
  EXPECT_EQ(plan.error().text(), "Startdatei nicht gefunden: " + std::string(shown.begin(), shown.end()));
  EXPECT_EQ(plan.error().text().find('/'), std::string::npos);
}

}  // namespace
}  // namespace ludorin

/*
 * Drives the launch decision through a table and then checks the texts and the start permission
 * that hang on its result. Each row gives the targets an entry has, the operating system, the
 * chosen runner and the runners found; a helper builds the entry, and the loop compares the
 * resulting status with the expected one. A new rule for the decision therefore needs just a new
 * row.
 */
#include "launch/launch_status.h"

#include <gtest/gtest.h>

namespace ludorin {
namespace {

// A target that is not asked for stays unset, and that absence is what the decision looks at; with
// both flags false the entry has only its id.
LibraryEntry entry_with(bool windows, bool linux) {
  LibraryEntry e;
  e.id = "x";
  if (windows) e.windows = LaunchTarget{"spiel.exe"};
  if (linux) e.linux = LaunchTarget{"spiel"};
  return e;
}

TEST(LaunchStatus, Decisions) {
  using enum LaunchStatus;
  const RunnerAvailability none;
  // The first field is umu-run and the second is wine, the order in which the table's expectations
  // tell them apart.
  const RunnerAvailability umu{"/usr/bin/umu-run", std::nullopt};
  const RunnerAvailability wine{std::nullopt, "/usr/bin/wine"};
  const RunnerAvailability both{"/usr/bin/umu-run", "/usr/bin/wine"};
  const struct {
    bool windows, linux;
    Os os;
    LinuxRunner runner;
    RunnerAvailability found;
    LaunchStatus expected;
  } cases[] = {
      // Windows: only the windows target counts; runners play no part.
      {true, false, Os::Windows, LinuxRunner::Auto, none, Native},
      {true, true, Os::Windows, LinuxRunner::Auto, none, Native},
      {false, true, Os::Windows, LinuxRunner::Auto, both, Unavailable},
      {false, false, Os::Windows, LinuxRunner::Auto, both, Unavailable},
      // Linux: a linux target wins over any runner.
      {false, true, Os::Linux, LinuxRunner::Auto, none, Native},
      {true, true, Os::Linux, LinuxRunner::Wine, both, Native},
      {false, false, Os::Linux, LinuxRunner::Auto, both, Unavailable},
      // Windows-only on Linux.
      {true, false, Os::Linux, LinuxRunner::Auto, both, Proton},
      {true, false, Os::Linux, LinuxRunner::Auto, umu, Proton},
      {true, false, Os::Linux, LinuxRunner::Auto, wine, Wine},
      {true, false, Os::Linux, LinuxRunner::Auto, none, RunnerMissing},
      {true, false, Os::Linux, LinuxRunner::Umu, both, Proton},
      {true, false, Os::Linux, LinuxRunner::Umu, wine, RunnerMissing},
      {true, false, Os::Linux, LinuxRunner::Wine, both, Wine},
      {true, false, Os::Linux, LinuxRunner::Wine, umu, RunnerMissing},
  };
  // An explicit runner choice does not fall back to the other one: with only wine found, Auto
  // gives Wine but Umu gives RunnerMissing.
  for (const auto& c : cases) {
    EXPECT_EQ(launch_status(entry_with(c.windows, c.linux), c.os, c.runner, c.found), c.expected)
        << "windows=" << c.windows << " linux=" << c.linux << " os=" << int(c.os)
        << " runner=" << linux_runner_name(c.runner);
  }
}

TEST(LaunchStatus, TextsAndStartPermission) {
  using enum LaunchStatus;
  EXPECT_EQ(launch_status_label(Unavailable), "Nicht verfügbar");
  EXPECT_EQ(launch_status_explanation(Unavailable), "Für dieses Betriebssystem gibt es keinen Start-Eintrag.");
  EXPECT_EQ(launch_status_label(RunnerMissing), "Proton/Wine fehlt");
  EXPECT_EQ(launch_status_explanation(Proton), "Windows-Version, wird über umu-launcher (Proton) gestartet.");
  for (auto s : {Native, Proton, Wine}) EXPECT_TRUE(allows_start(s));
  for (auto s : {RunnerMissing, Unavailable}) EXPECT_FALSE(allows_start(s));
}

}  // namespace
}  // namespace ludorin

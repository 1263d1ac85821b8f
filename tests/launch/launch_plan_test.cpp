/*
 * Turns library entries into launch plans and checks the process that each would start, or the
 * error text when there is none. The system, the settings and the available runners are passed to
 * plan_launch as values, so no program is run and one test binary covers the rules of both
 * systems. The start files are created in temporary folders, because a plan is refused when its
 * exe is missing or is a folder. prefix_folder_name is tested on its own at the end, as it turns
 * an id into a single folder name.
 */
#include "launch/launch_plan.h"

#include <gtest/gtest.h>

#include "launch/windows_entry.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::windows_entry;
using test::write_text;

// Without a runner, a Windows target cannot be planned on Linux. Tests that need one pass a Wine
// path instead.
const RunnerAvailability kNoRunners;
const LaunchSettings kSettings{LinuxRunner::Auto, "", "/data/prefixes"};

TEST(PlanLaunch, RelativeExeAndDefaultWorkdir) {
  TempDir dir;
  write_text(dir / "Stern" / "bin" / "spiel.exe", "MZ");
  auto plan = plan_launch(windows_entry(dir / "Stern", {"bin/spiel.exe", {"a b", "", "c"}, {{"K", "V"}}}),
                          Os::Windows, kSettings, kNoRunners);
  ASSERT_TRUE(plan) << plan.error().text();
  EXPECT_EQ(plan->exe, dir / "Stern" / "bin" / "spiel.exe");
  EXPECT_EQ(plan->process.program, dir / "Stern" / "bin" / "spiel.exe");
  EXPECT_EQ(plan->process.workdir, dir / "Stern" / "bin");
  // The empty argument has to survive, or "c" would move up to second place.
  EXPECT_EQ(plan->process.args, (std::vector<std::string>{"a b", "", "c"}));
  EXPECT_EQ(plan->process.env, (std::map<std::string, std::string>{{"K", "V"}}));
  EXPECT_FALSE(plan->wine_prefix);
}

TEST(PlanLaunch, WorkingDirectoryRules) {
  TempDir dir;
  TempDir other;
  write_text(dir / "bin" / "spiel", "");
  // A relative workdir is joined to the entry folder, an absolute one is kept, and without one the
  // folder of the exe is used. "daten" is never created, so a plan does not depend on the workdir
  // being there.
  const struct {
    std::optional<fs::path> workdir;
    fs::path exe;
    fs::path expected;
  } cases[] = {
      {".", "bin/spiel", dir / "."},
      {"daten", "bin/spiel", dir / "daten"},
      {other.path(), "bin/spiel", other.path()},
      {std::nullopt, dir / "bin" / "spiel", dir / "bin"},  // absolute exe used unchanged
  };
  for (const auto& c : cases) {
    LibraryEntry e = windows_entry(dir.path(), {});
    // Leaves the Linux target as the only one, so no Windows target can take part in the plan.
    e.windows.reset();
    e.linux = LaunchTarget{c.exe, {}, {}, c.workdir};
    auto plan = plan_launch(e, Os::Linux, kSettings, kNoRunners);
    ASSERT_TRUE(plan) << plan.error().text();
    // Paths compare element by element, so the "." of the first case has to be kept in the plan.
    EXPECT_EQ(plan->process.workdir, c.expected);
    EXPECT_EQ(fs::weakly_canonical(plan->process.workdir), fs::weakly_canonical(c.expected));
  }
}

TEST(PlanLaunch, ExeWithoutFolderRunsInTheEntryFolder) {
  TempDir dir;
  write_text(dir / "run", "");
  LibraryEntry e;
  e.dir = dir.path();
  e.linux = LaunchTarget{"run"};
  auto plan = plan_launch(e, Os::Linux, kSettings, kNoRunners);
  ASSERT_TRUE(plan);
  // The bare name "run" has no parent of its own, so the folder has to come from the path joined
  // to the entry folder and not from the exe as written.
  EXPECT_EQ(plan->process.workdir, dir.path());
}

TEST(PlanLaunch, ErrorTexts) {
  TempDir dir;
  fs::create_directories(dir / "bin" / "folder.exe");
  // "bin/folder.exe" exists but is a folder, which counts as not found. The last case uses it
  // again on Linux and gets the text about runners, so a missing runner is reported before the
  // exe.
  const struct {
    LibraryEntry entry;
    Os os;
    std::string text;
  } cases[] = {
      {windows_entry(dir.path(), {"bin/missing.exe"}), Os::Windows,
       "Startdatei nicht gefunden: " + (dir / "bin" / "missing.exe").string()},
      {windows_entry(dir.path(), {"bin/folder.exe"}), Os::Windows,
       "Startdatei nicht gefunden: " + (dir / "bin" / "folder.exe").string()},
      {LibraryEntry{.dir = dir.path()}, Os::Linux, "Für dieses Betriebssystem gibt es keinen Start-Eintrag."},
      {LibraryEntry{.dir = dir.path(), .linux = LaunchTarget{"x"}}, Os::Windows,
       "Für dieses Betriebssystem gibt es keinen Start-Eintrag."},
      {windows_entry(dir.path(), {"bin/folder.exe"}), Os::Linux,
       "Nur für Windows. Installiere umu-launcher (empfohlen) oder Wine, um es hier zu starten."},
  };
  for (const auto& c : cases) {
    auto plan = plan_launch(c.entry, c.os, kSettings, kNoRunners);
    ASSERT_FALSE(plan) << c.text;
    EXPECT_EQ(plan.error().text(), c.text);
  }
}

TEST(PlanLaunch, NulBytesInTheTargetAreRefused) {
  // "bin/spiel" exists, so an exe cut at the NUL would start it.
  using namespace std::string_literals;
  TempDir dir;
  write_text(dir / "bin" / "spiel", "");
  write_text(dir / "bin" / "spiel.exe", "MZ");
  // With Wine at hand, the case with a Windows target cannot fail for want of a runner.
  const RunnerAvailability wine{std::nullopt, "/usr/bin/wine"};
  // The s suffix keeps the characters after the NUL. Made from a plain literal, "bin/spiel\0.sh"
  // would end as "bin/spiel" and the case would check nothing. For env both the name and the value
  // are covered.
  const struct {
    LaunchTarget target;
    bool windows;
    const char* key;
  } cases[] = {
      {{"bin/spiel\0.sh"s}, false, "exe"},
      {{"bin/spiel", {"--welt", "eins\0zwei"s}}, false, "args"},
      {{"bin/spiel", {}, {{"NAME", "Wert\0Rest"s}}}, false, "env"},
      {{"bin/spiel", {}, {{"NAME\0X"s, "Wert"}}}, false, "env"},
      {{"bin/spiel", {}, {}, "daten\0/x"s}, false, "workdir"},
      {{"bin/spiel.exe", {"\0"s}}, true, "args"},  // through the runner as well
  };
  for (const auto& c : cases) {
    LibraryEntry e;
    e.dir = dir.path();
    (c.windows ? e.windows : e.linux) = c.target;
    auto plan = plan_launch(e, Os::Linux, kSettings, wine);
    ASSERT_FALSE(plan) << c.key;
    EXPECT_EQ(plan.error().text(), "Ungültiger Start-Eintrag: "s + c.key + " enthält ein NUL-Zeichen");
  }
}

TEST(PlanLaunch, RunnerGetsAbsolutePathsWhateverOurDirectory) {
  // The runner changes into the working directory first, so a relative exe
  // or prefix (the data folder falls back to "./ludorin") must not reach it.
  TempDir dir;
  write_text(dir / "spiele" / "bin" / "spiel.exe", "MZ");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  const RunnerAvailability runners{std::nullopt, "/usr/bin/wine"};
  const LaunchSettings settings{LinuxRunner::Auto, "", fs::path(".") / "ludorin" / "prefixes"};
  auto plan = plan_launch(windows_entry("spiele", {"bin/spiel.exe"}), Os::Linux, settings, runners);
  // The current directory belongs to the whole process. It is restored before the first assertion,
  // so a failure cannot leave later tests in a folder that is about to be deleted.
  fs::current_path(old_cwd);
  ASSERT_TRUE(plan) << plan.error().text();
  EXPECT_EQ(plan->exe, fs::path("spiele/bin/spiel.exe"));  // as named in messages
  EXPECT_EQ(plan->process.workdir, fs::path("spiele/bin"));
  ASSERT_EQ(plan->process.args.size(), 1u);
  // The program to start is the runner here, and the exe becomes its only argument. That is why
  // this path is absolute while plan->exe stays as the entry names it.
  EXPECT_EQ(fs::path(plan->process.args[0]), dir / "spiele" / "bin" / "spiel.exe");
  ASSERT_TRUE(plan->wine_prefix);
  // The prefix may still contain the "." from the settings, so it is compared in resolved form.
  EXPECT_EQ(fs::weakly_canonical(*plan->wine_prefix), dir / "ludorin" / "prefixes" / "stern");
  EXPECT_TRUE(plan->wine_prefix->is_absolute());
  EXPECT_EQ(plan->process.env.at("WINEPREFIX"), plan->wine_prefix->string());
}

TEST(PrefixFolderName, StaysInsideThePrefixesFolder) {
  // Dots, slashes and spaces become percent codes, so ".." cannot climb out of the folder and
  // "/etc" stays a single name. The letter "ä" is encoded byte by byte, as its two UTF-8 bytes C3
  // and A4. An empty id gives "%", because an empty name would mean the prefixes folder itself.
  const std::pair<const char*, const char*> cases[] = {
      {"stern", "stern"},      {"Mein_Spiel-2", "Mein_Spiel-2"}, {"..", "%2E%2E"},
      {"../x", "%2E%2E%2Fx"},  {"a b", "a%20b"},                 {"", "%"},
      {"ä", "%C3%A4"},         {"/etc", "%2Fetc"},
  };
  for (auto [id, name] : cases) EXPECT_EQ(prefix_folder_name(id), name) << id;
}

}  // namespace
}  // namespace ludorin

/*
 * Checks which names a release may carry: its id, the paths of its files and the path of its
 * executable. The tables pair each input with the complete German message, or with an empty string
 * where it must be accepted, so rewording a message breaks them. Path cases are built in memory by
 * release_with and checked once under Linux and once under Windows rules. The last test goes
 * through the JSON reader instead, which has to refuse a repeated path by itself.
 */
#include "server/release_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/release_id.h"
#include "server/windows_names.h"

namespace ludorin {
namespace {

using platform::Os;

TEST(ReleaseId, RefusesWorkingFolderNamesTrailingDotsAndDevices) {
  struct Case {
    std::string id;
    std::string error;  // empty: accepted
  };
  // Closes the bracket that each row opens before the ending it names.
  const std::string taken = " ist den Arbeitsordnern der Installation vorbehalten)";
  // Only the final ending is reserved, and only with its dot: "spiel.old" is refused,
  // "spiel.old.2" and "old" are not. Device names match in any case and by the part before the
  // dot, blanks at its end dropped, so "prn .x" counts as prn, while "com10" and "lpt0" are
  // ordinary names.
  const Case cases[] = {
      {"spiel", ""},
      {"spiel.old.2", ""},
      {"old", ""},
      {"console", ""},
      {"com10", ""},
      {"lpt0", ""},
      {"spiel.old", "Ungültige Release-ID: spiel.old (die Endung .old" + taken},
      {".old", "Ungültige Release-ID: .old (die Endung .old" + taken},
      {"spiel.staging", "Ungültige Release-ID: spiel.staging (die Endung .staging" + taken},
      {"spiel.swap", "Ungültige Release-ID: spiel.swap (die Endung .swap" + taken},
      {"demo.", "Ungültige Release-ID: demo. (endet auf Punkt oder Leerzeichen)"},
      {"demo ..", "Ungültige Release-ID: demo .. (endet auf Punkt oder Leerzeichen)"},
      {"nul", "Ungültige Release-ID: nul (Gerätename unter Windows)"},
      {"Aux.tar", "Ungültige Release-ID: Aux.tar (Gerätename unter Windows)"},
      {"COM7", "Ungültige Release-ID: COM7 (Gerätename unter Windows)"},
      {"prn .x", "Ungültige Release-ID: prn .x (Gerätename unter Windows)"},
      {"a/b", "Unsicherer Pfad im Release: a/b"},
      {"..", "Unsicherer Pfad im Release: .."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto checked = check_release_id(c.id);
    if (c.error.empty()) EXPECT_TRUE(checked) << checked.error().text();
    else EXPECT_EQ(checked ? "" : checked.error().text(), c.error);
  }
}

// `exe` need not be among `paths`, which lets a row test the executable's path on its own. All
// files share one size and digest, so they differ by path alone.
Release release_with(std::vector<std::string> paths, std::string exe = "bin/spiel") {
  Release release;
  release.id = "spiel";
  PlatformBuild build;
  build.exe = std::move(exe);
  for (std::string& path : paths) build.files.push_back({std::move(path), 1, std::string(64, 'a')});
  // The build stays under "linux" even when Windows rules are checked; the rules follow the Os
  // passed to the check, not this key.
  release.platforms["linux"] = std::move(build);
  return release;
}

TEST(ReleaseNames, RefusesPathsThatLandOnOneFileOrADevice) {
  struct Case {
    std::vector<std::string> paths;
    std::string exe;
    std::string on_linux;    // empty: accepted
    std::string on_windows;  // empty: accepted
  };
  const std::string same = "Pfade im Release benennen unter Windows dieselbe Datei: ";
  // Paths are compared by their parts, so "./a//b/" repeats "a/b" on both systems, and the message
  // quotes the later spelling. Differences in case, umlauts included, or in trailing dots and
  // blanks collide on Windows only. A device name counts there as a folder, as a file or in the
  // executable's path.
  const Case cases[] = {
      {{"bin/spiel", "daten/a.pak"}, "bin/spiel", "", ""},
      {{"bin/spiel", "bin/spiel"}, "bin/spiel", "Pfad doppelt im Release: bin/spiel", "Pfad doppelt im Release: bin/spiel"},
      {{"a/b", "./a//b/"}, "a/b", "Pfad doppelt im Release: ./a//b/", "Pfad doppelt im Release: ./a//b/"},
      {{"Daten/Karte.pak", "daten/karte.PAK"}, "Daten/Karte.pak", "", same + "Daten/Karte.pak und daten/karte.PAK"},
      {{"ÄRGER.txt", "ärger.txt"}, "ÄRGER.txt", "", same + "ÄRGER.txt und ärger.txt"},
      {{"spiel", "spiel. "}, "spiel", "", same + "spiel und spiel. "},
      {{"bin/spiel", "daten/nul.txt"}, "bin/spiel", "", "Gerätename im Release-Pfad: daten/nul.txt"},
      {{"CON/x", "y"}, "y", "", "Gerätename im Release-Pfad: CON/x"},
      {{"aux"}, "aux", "", "Gerätename im Release-Pfad: aux"},
      {{"bin/spiel"}, "lpt3/spiel", "", "Gerätename im Release-Pfad: lpt3/spiel"},
      // Left to the release path rule, which refuses them with its own text.
      {{"../x", "../x"}, "bin/spiel", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.back());
    const Release release = release_with(c.paths, c.exe);
    for (const auto& [os, expected] : {std::pair{Os::Linux, c.on_linux}, std::pair{Os::Windows, c.on_windows}}) {
      // An accepted release yields an empty string, so error() is read only after a refusal.
      auto checked = check_release_names(release, os);
      EXPECT_EQ(checked ? "" : checked.error().text(), expected) << (os == Os::Linux ? "linux" : "windows");
    }
  }
}

TEST(ReleaseNames, ChecksTheIdToo) {
  // Path and executable are harmless here, which leaves the id as the only reason to refuse.
  Release release = release_with({"a"}, "a");
  release.id = "spiel.staging";
  EXPECT_FALSE(check_release_names(release, Os::Linux));
}

TEST(ReleaseReader, RefusesAPathListedTwice) {
  // Size and digest differ between the two entries, so the path alone makes them duplicates.
  const std::string text = R"({"id":"spiel","name":"Spiel","version":"1","platforms":{"linux":{"exe":"a","files":[
    {"path":"a","size":1,"sha256":")" + std::string(64, 'a') + R"("},
    {"path":"a","size":2,"sha256":")" + std::string(64, 'b') + R"("}]}}})";
  auto release = parse_release(text);
  ASSERT_FALSE(release);
  EXPECT_EQ(release.error().text(), "Pfad doppelt im Release: a");
}

}  // namespace
}  // namespace ludorin

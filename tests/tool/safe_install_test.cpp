// ludorin-tool install against what a hostile or careless server offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "core/running_mark.h"
#include "server/release.h"
#include "support/local_http_server.h"
#include "tool/manifest_writer.h"
#include "tool/safe_install_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::SafeInstallTest;

TEST_F(SafeInstallTest, ReleaseWithAnEmptyFileInstallsFromAFolderAndOverHttp) {
  test::write_text(build() / "leer.txt", "");
  publish("2");
  auto from_folder = install();
  ASSERT_EQ(from_folder.status, 0) << from_folder.err;
  EXPECT_EQ(installed_version(), "2");
  EXPECT_TRUE(fs::is_regular_file(target() / "leer.txt"));
  EXPECT_EQ(test::read_text(target() / "leer.txt"), "");

  test::write_text(build() / "auch-leer.txt", "");
  publish("3");
  test::LocalHttpServer http;
  ASSERT_TRUE(http.server().set_mount_point("/", srv()));
  http.start();
  auto over_http = run_tool({"install", "--server", http.base_url(), "--id", "demo"});
  ASSERT_EQ(over_http.status, 0) << over_http.err;
  EXPECT_EQ(installed_version(), "3");
  EXPECT_EQ(test::read_text(target() / "auch-leer.txt"), "");
  EXPECT_EQ(test::read_text(target() / "spielstand.sav"), "mein Stand");
  expect_outside_unchanged();
}

// An id that names one of another entry's working folders, or the same
// folder on Windows, is refused before anything is written.
TEST_F(SafeInstallTest, PublishRefusesIdsThatNameAnotherEntrysFolders) {
  struct Case {
    std::string id;
    std::string error;
  };
  const std::string taken = " ist den Arbeitsordnern der Installation vorbehalten)";
  const Case cases[] = {
      {"demo.old", "Ungültige Release-ID: demo.old (die Endung .old" + taken},
      {"demo.staging", "Ungültige Release-ID: demo.staging (die Endung .staging" + taken},
      {"demo.swap", "Ungültige Release-ID: demo.swap (die Endung .swap" + taken},
      {"demo.", "Ungültige Release-ID: demo. (endet auf Punkt oder Leerzeichen)"},
      {"demo ", "Ungültige Release-ID: demo  (endet auf Punkt oder Leerzeichen)"},
      {"CON", "Ungültige Release-ID: CON (Gerätename unter Windows)"},
      {"lpt1.txt", "Ungültige Release-ID: lpt1.txt (Gerätename unter Windows)"},
  };
  const std::string os(platform::os_key(platform::kThisOs));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto p = run_tool({"publish", "--secret", (dir_ / "secret.key").string(), "--server", srv(), "--id", c.id,
                       "--name", "Demo", "--version", "2", "--build", os + "=" + build().string(), "--exe",
                       os + "=bin/spiel"});
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.err.find(c.error), std::string::npos) << p.err;
  }
  expect_version_1_intact();
  expect_outside_unchanged();
}

// A signed release whose files name one path twice would install one file
// under the other's digest.
TEST_F(SafeInstallTest, ReleaseListingAPathTwiceIsRefusedAndVersion1Stays) {
  test::write_text(build() / "daten" / "zweite.dat", "zweite");
  publish("2");
  const fs::path manifest = fs::path(srv()) / "demo" / "latest.json";
  auto release = parse_release(test::read_text(manifest));
  ASSERT_TRUE(release) << release.error().text();
  PlatformBuild& files = release->platforms.begin()->second;
  ASSERT_GE(files.files.size(), 2u);
  files.files.back().path = "./daten//level.dat";
  test::write_text(manifest, tool::render_release(*release));
  auto signed_again = run_tool({"sign", "--secret", (dir_ / "secret.key").string(), manifest.string()});
  ASSERT_EQ(signed_again.status, 0) << signed_again.err;

  auto refused = install();
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Pfad doppelt im Release: ./daten//level.dat"), std::string::npos) << refused.err;
  expect_version_1_intact();
  expect_outside_unchanged();
}

// Content carried from the current version is checked while it is copied:
// a release file the user changed is fetched from the server instead.
TEST_F(SafeInstallTest, ChangedFileOfTheCurrentVersionIsFetchedInsteadOfCarried) {
  test::write_text(target() / "daten" / "level.dat", "vom Benutzer verändert");
  test::write_text(build() / "bin" / "spiel", "#!/bin/sh\necho 2\n");
  publish("2");
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(installed_version(), "2");
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));
  EXPECT_EQ(test::read_text(target() / "spielstand.sav"), "mein Stand");
  expect_outside_unchanged();
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

using test::SafeInstallTest;

// Names from a signed release reach the terminal with their control
// characters escaped: no title change, no cleared screen.
TEST_F(SafeInstallTest, ControlCharactersInNamesAreShownEscaped) {
  const std::string os(platform::os_key(platform::kThisOs));
  auto p = run_tool({"publish", "--secret", (dir_ / "secret.key").string(), "--server", srv(), "--id", "demo",
                     "--name", "Demo\x1b]0;owned\x07\x1b[2J", "--version", "2", "--build",
                     os + "=" + build().string(), "--exe", os + "=bin/spiel"});
  ASSERT_EQ(p.status, 0) << p.err;
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.out.find('\x1b'), std::string::npos) << update.out;
  EXPECT_NE(update.out.find("Installiert: Demo\\u001b]0;owned\\u0007\\u001b[2J 2 in "), std::string::npos)
      << update.out;
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

using test::SafeInstallTest;

// The window marks a program it started; the tool does not move its folder.
TEST_F(SafeInstallTest, ProgramStartedByAnotherLudorinProcessBlocksTheUpdate) {
  test::write_text(build() / "bin" / "spiel", "#!/bin/sh\necho 2\n");
  publish("2");
  auto mark = take_running_mark(DataDir(data_dir()).running_path(), "demo");
  ASSERT_TRUE(mark);
  auto refused = install();
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Spiel läuft gerade. Bitte beenden und erneut versuchen."), std::string::npos)
      << refused.err;
  expect_version_1_intact();

  mark.reset();  // the program ended
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(installed_version(), "2");
}

}  // namespace
}  // namespace ludorin

/*
 * Plans installs into a temporary folder and compares the resulting request, or its error text,
 * with what the release and the files on disk call for. Small helpers build releases with short
 * defaults, and the fixture passes them to plan_install with the same server text and settings.
 * The cases cover the check of ids, paths and digests, the choice of a build, and a fetch list
 * without content that is repeated or already installed. Tests of an upgrade call install first,
 * because the plan takes what is present from the index and files in "demo".
 */
#include "install/plan_install.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "install/installed_index.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

std::string digest(char c) { return std::string(64, c); }

// A plan does not need the exe among the files: the list a to d further down is planned with the
// default "bin/run".
PlatformBuild build(std::vector<FileEntry> files, std::string exe = "bin/run") {
  return PlatformBuild{std::move(exe), {}, std::move(files)};
}

Release release(std::map<std::string, PlatformBuild> platforms, std::string id = "demo") {
  Release r;
  r.id = std::move(id);
  r.name = "Demo";
  r.version = "2";
  r.platforms = std::move(platforms);
  return r;
}

// Keeps the order of the list, so the comparisons check the order of fetching as well as its
// content.
std::vector<std::string> paths(const std::vector<FileEntry>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.path);
  return out;
}

using platform::Os;

// The rules are the same on every system once the system is a value; these
// tests plan for Linux unless they say otherwise.
class PlanInstallTest : public ::testing::Test {
 protected:
  // The spaces around the server path matter: the request keeps the text as given, while its
  // parsed server equals that of the bare path. The true is what the request later shows as
  // keep_previous.
  Result<InstallRequest> plan(const Release& r, Os os = Os::Linux) {
    return plan_install(dir_.path(), " /srv/spiele ", r, true, os);
  }
  // A plan that succeeds gives "(planned)", so a case that should have failed shows up as a plain
  // text mismatch and error() is not called on a value.
  std::string error_of(const Release& r, Os os = Os::Linux) {
    auto p = plan(r, os);
    return p ? std::string("(planned)") : p.error().text();
  }
  // An installed version of "demo" with these files on disk and in its index.
  void install(const std::vector<FileEntry>& files, bool write_files = true) {
    // Has to match the default id of release(), or the plan would look for the index in another
    // folder.
    const auto folder = dir_ / "demo";
    if (write_files)
      for (const auto& f : files) test::write_text(folder / f.path, "x");
    ASSERT_TRUE(write_installed_index(folder, InstalledIndex{"1", "linux", build(files)}));
  }

  test::TempDir dir_;
};

TEST_F(PlanInstallTest, RequestCarriesTheReleaseAndSettings) {
  const Release r = release({{"linux", build({{"bin/run", 10, digest('a')}, {"data/x", 5, digest('b')}})}});
  auto p = plan(r);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(p->server_text, " /srv/spiele ");
  EXPECT_EQ(p->server, parse_server_address("/srv/spiele"));
  EXPECT_EQ(p->release, r);
  EXPECT_EQ(p->platform, "linux");
  EXPECT_EQ(p->install_dir, dir_.path());
  EXPECT_TRUE(p->keep_previous);
  EXPECT_EQ(paths(p->fetch_list), (std::vector<std::string>{"bin/run", "data/x"}));
  EXPECT_EQ(p->fetch_bytes(), 15u);
}

TEST_F(PlanInstallTest, FetchBytesStopAtTheLargestSizeInsteadOfWrapping) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // The two digests differ so that both files stay in the fetch list. With one shared digest only
  // a single size would count and the sum could not overflow.
  const Release r = release({{"linux", build({{"bin/run", max, digest('a')}, {"data/x", 2, digest('b')}})}});
  auto p = plan(r);
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(p->fetch_bytes(), max);  // wrapped, it was 1
}

TEST_F(PlanInstallTest, EveryBuildIsValidatedInKeyOrderBeforeOneIsChosen) {
  const PlatformBuild good = build({{"bin/run", 1, digest('a')}});
  // Where good appears, only the other build can cause the error. Digests of 63 and 65 characters
  // are refused, and so is one of 64 with the letter g. Keys are sorted by the map, whatever order
  // a row lists them in.
  const std::pair<Release, std::string> cases[] = {
      {release({{"linux", good}, {"windows", build({{"../evil.dll", 1, digest('a')}})}}),
       "Unsicherer Pfad im Release: ../evil.dll"},
      {release({{"linux", good}, {"amiga", build({}, "")}}), "Leerer Pfad im Release"},
      {release({{"linux", good}, {"windows", build({}, "C:/game.exe")}}), "Unsicherer Pfad im Release: C:/game.exe"},
      {release({{"linux", build({{"a", 1, std::string(63, 'a')}})}}), "Ungültiger Hash für a"},
      {release({{"linux", build({{"b/c", 1, std::string(63, 'a') + "g"}})}}), "Ungültiger Hash für b/c"},
      {release({{"linux", build({{"x", 1, digest('a') + "0"}})}}), "Ungültiger Hash für x"},
      // The first failure in key order: "a" before "b".
      {release({{"b", build({{"../b", 1, digest('a')}})}, {"a", build({{"p", 1, "bad"}})}}), "Ungültiger Hash für p"},
      // The exe is checked before the files of its build.
      {release({{"linux", build({{"p", 1, "bad"}}, "../run")}}), "Unsicherer Pfad im Release: ../run"},
      // Validation comes before the platform choice.
      {release({{"macos", build({{"p", 1, "bad"}})}}), "Ungültiger Hash für p"},
  };
  for (const auto& [r, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(error_of(r), expected);
  }
}

TEST_F(PlanInstallTest, ChoosesTheBuildForTheSystem) {
  const PlatformBuild b = build({{"bin/run", 1, digest('a')}});
  const char* none = "Kein Build für dieses Betriebssystem auf dem Server";
  // On Linux its own build wins and a Windows build is the fallback. Windows has no such fallback:
  // with only a Linux build it gets the error.
  const struct {
    Os os;
    std::vector<std::string> keys;
    const char* chosen;  // or the error
  } cases[] = {
      {Os::Linux, {"windows", "linux"}, "linux"},
      {Os::Linux, {"windows"}, "windows"},  // started through Proton or Wine
      {Os::Linux, {"macos"}, none},
      {Os::Linux, {}, none},
      {Os::Windows, {"windows", "linux"}, "windows"},
      {Os::Windows, {"windows"}, "windows"},
      {Os::Windows, {"linux"}, none},
      {Os::Windows, {"linux", "macos"}, none},
      {Os::Windows, {}, none},
  };
  for (const auto& c : cases) {
    std::map<std::string, PlatformBuild> builds;
    // The same valid build goes under each key, so the keys alone decide the outcome.
    for (const auto& key : c.keys) builds[key] = b;
    SCOPED_TRACE(std::string(platform::os_key(c.os)) + " " + testing::PrintToString(c.keys));
    auto p = plan(release(builds), c.os);
    // Compares the chosen key or, without a plan, the error text, so both kinds of row share one
    // check.
    EXPECT_EQ(p ? p->platform : p.error().text(), c.chosen);
  }
}

// A Linux-only release reports its flaw, not the missing build, to the
// Windows program.
TEST_F(PlanInstallTest, WindowsValidatesTheLinuxBuildBeforeFindingNoBuild) {
  EXPECT_EQ(error_of(release({{"linux", build({{"../evil.so", 1, digest('b')}})}}), Os::Windows),
            "Unsicherer Pfad im Release: ../evil.so");
}

TEST_F(PlanInstallTest, UnsafeIdsAreRefused) {
  const PlatformBuild b = build({{"bin/run", 1, digest('a')}});
  // The explicit length 3 keeps the NUL inside the id. Without it the string would end after "a",
  // a plain folder name. Backslash and colon are refused here although the plan is for Linux.
  const std::vector<std::string> unsafe = {"", ".", "..", "a/b", "..\\x", "C:", "a\\b", std::string("a\0b", 3), "../demo"};
  for (const std::string& id : unsafe) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(release({{"linux", b}}, id)), "Unsicherer Pfad im Release: " + id);
  }
  // Dots and spaces within a name are allowed: "..demo" is an ordinary folder name, unlike ".."
  // itself.
  for (const std::string id : {"demo", "demo.v2", "Spiel mit Ümlaut", "..demo"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(error_of(release({{"linux", b}}, id)), "(planned)");
  }
}

TEST_F(PlanInstallTest, RepeatedContentIsFetchedOnce) {
  auto p = plan(release({{"linux", build({{"a", 7, digest('a')},
                                          {"b", 7, digest('a')},
                                          {"c", 7, digest('c')},
                                          {"d", 7, std::string(64, 'C')}})}}));
  ASSERT_TRUE(p) << p.error().text();
  // Digest texts compare exactly: "ccc…" and "CCC…" are two contents.
  EXPECT_EQ(paths(p->fetch_list), (std::vector<std::string>{"a", "c", "d"}));
  // Three contents of 7 bytes each. Counting "b" as well would give 28.
  EXPECT_EQ(p->fetch_bytes(), 21u);
}

TEST_F(PlanInstallTest, AfterAnInstallOnlyChangedContentIsFetched) {
  install({{"bin/run", 1, digest('a')}, {"data/one", 1, digest('b')}, {"data/two", 1, digest('c')}});
  // "bin/run" is unchanged and "data/one" has a new digest. "data/moved" is a new path, but its
  // digest is that of the installed "data/two", so presence goes by content and not by path.
  auto p = plan(release({{"linux", build({{"bin/run", 1, digest('a')},
                                          {"data/one", 1, digest('d')},
                                          {"data/moved", 1, digest('c')}})}}));
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(paths(p->fetch_list), (std::vector<std::string>{"data/one"}));
}

TEST_F(PlanInstallTest, IndexEntriesWithoutTheirFileOrWithBadPathsDoNotCount) {
  install({{"bin/run", 1, digest('a')}, {"../outside", 1, digest('b')}}, false);
  // Writing a file below "bin/run" makes "bin/run" itself a folder, so the path from the index
  // exists but is no regular file.
  test::write_text(dir_ / "demo" / "bin" / "run" / "folder-not-file", "");
  // Seen from "demo", "../outside" leads to this file. It exists, so only the rule on paths keeps
  // its digest from counting as present.
  test::write_text(dir_ / "outside", "x");
  auto p = plan(release({{"linux", build({{"bin/run", 1, digest('a')}, {"x", 1, digest('b')}})}}));
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(paths(p->fetch_list), (std::vector<std::string>{"bin/run", "x"}));
}

TEST_F(PlanInstallTest, BrokenIndexMeansNothingIsPresent) {
  install({{"bin/run", 1, digest('a')}});
  // The file "bin/run" stays intact on disk, but its digest was known only from the index. The
  // plan still succeeds and fetches it again.
  test::write_text(installed_index_path(dir_ / "demo"), "{kaputt");
  auto p = plan(release({{"linux", build({{"bin/run", 1, digest('a')}})}}));
  ASSERT_TRUE(p) << p.error().text();
  EXPECT_EQ(p->fetch_list.size(), 1u);
}

}  // namespace
}  // namespace ludorin

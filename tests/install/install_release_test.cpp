/*
 * Runs install_release on real folders in a temporary directory and checks what an install, an
 * update or a failed attempt leaves behind. A test puts objects named by their hash into the job
 * folder, passes a request, then compares the current, previous and staging folders, the installed
 * index and the error texts. Changed content comes from those objects, unchanged content from the
 * current version by way of its index. The finished staging folder takes the current one's place
 * through renames, and some later tests pass their own rename function to stop that exchange
 * partway.
 */
#include "install/install_release.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "install/install_release_fixture.h"
#include "install/installed_index.h"
#include "library/manifest.h"
#include "server/sha256.h"
#include "support/os_texts.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::Content;
using test::InstallReleaseTest;
using test::read_text;
using test::write_text;

TEST_F(InstallReleaseTest, FirstInstallTakesEveryFileFromTheObjects) {
  const std::vector<Content> files{{"bin/run", "#!/bin/sh\n"}, {"data/level1.dat", "Level 1"}};
  for (const Content& c : files) put_object(c.bytes);
  const InstallRequest r = request("1.0", files);
  auto done = install_release(r, job());
  ASSERT_TRUE(done) << done.error().text();

  // tree() leaves out the top-level .ludorin folder and ludorin.toml, so this compares release
  // files alone; the index is checked separately below.
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "#!/bin/sh\n"},
                                                                 {"data/level1.dat", "Level 1"}}));
  const auto index = read_installed_index(current());
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, (InstalledIndex{"1.0", "linux", r.release.platforms.at("linux")}));
  EXPECT_FALSE(fs::exists(old()));
  // The staging folder became the current one by a rename, so its name must be free again.
  EXPECT_FALSE(fs::exists(staging()));
  // The objects stay for the worker to remove.
  for (const Content& c : files) EXPECT_TRUE(fs::is_regular_file(job() / sha256_hex(c.bytes))) << c.path;
}

TEST_F(InstallReleaseTest, ManifestReadsBackAsTheInstalledEntry) {
  const std::vector<Content> files{{"bin/game.exe", "MZ"}};
  put_object("MZ");
  // The exe is spelled with a leading slash, an empty segment and a dot segment; the manifest must
  // hold it as bin/game.exe. The platform "windows" decides that launch.windows is the target
  // filled in.
  ASSERT_TRUE(install_release(request("2.1", files, "/bin//./game.exe", "windows"), job()));

  auto manifest = load_manifest(current() / "ludorin.toml");
  ASSERT_TRUE(manifest) << manifest.error().text();
  ProjectManifest expected;
  expected.id = "demo";
  expected.name = "Demo Spiel";
  expected.version = "2.1";
  expected.kind = EntryKind::Program;
  // The quotes and the line break must survive being written to the manifest and parsed again.
  expected.description = "Ein \"Test\"\nmit Umbruch";
  // The release path rule's result, joined with this system's separator.
  expected.launch.windows = LaunchTarget{fs::path("bin") / "game.exe", {"--vollbild", "a b"}, {}, {}};
  // The server text keeps its surrounding spaces: it is stored as the request gave it, not in a
  // trimmed or parsed form.
  expected.update = UpdateSource{" https://spiele.example/ "};
  EXPECT_EQ(*manifest, expected);
}

TEST_F(InstallReleaseTest, UpdateCopiesUnchangedFilesAndCarriesOverUserFiles) {
  // The helper removes the job folder afterwards, so the update below can find "v1 run" and "A"
  // only in the installed version.
  install_with_objects("1", {{"bin/run", "v1 run"}, {"data/a.pak", "A"}, {"data/b.pak", "B1"}});
  write_text(current() / "saves" / "slot1.sav", "Spielstand");
  write_text(current() / "data" / "settings.ini", "hell=1");
  // Only the .ludorin folder at the top belongs to the install. One deeper down is user data and
  // must be carried over, while the file written into the top one on the next line must not be.
  write_text(current() / "deep" / ".ludorin" / "nicht-oben", "bleibt");
  write_text(current() / ".ludorin" / "eigenes", "gehört der Installation");

  put_object("B2");  // only the changed file was fetched
  auto done = install_release(request("2", {{"bin/run", "v1 run"}, {"data/a.pak", "A"}, {"data/b.pak", "B2"}}), job());
  ASSERT_TRUE(done) << done.error().text();

  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "v1 run"},
                                                                 {"data/a.pak", "A"},
                                                                 {"data/b.pak", "B2"},
                                                                 {"data/settings.ini", "hell=1"},
                                                                 {"deep/.ludorin/nicht-oben", "bleibt"},
                                                                 {"saves/slot1.sav", "Spielstand"}}));
  // tree() skips the top-level .ludorin, so the comparison above would not notice this file; it
  // needs its own check.
  EXPECT_FALSE(fs::exists(current() / ".ludorin" / "eigenes"));
  EXPECT_EQ(read_installed_index(current())->version, "2");
  EXPECT_EQ(read_text(old() / "data" / "b.pak"), "B1");
  EXPECT_EQ(read_installed_index(old())->version, "1");
}

// The old index tells the two kinds of file apart: alt/veraltet.dll is listed there and missing
// from release 2, so it goes; alt/eigene.txt was never listed, so it counts as the user's and
// stays, in the same folder.
TEST_F(InstallReleaseTest, PathsTheOldReleaseListedAreDroppedUserFilesStay) {
  install_with_objects("1", {{"bin/run", "run"}, {"alt/veraltet.dll", "weg"}});
  write_text(current() / "alt" / "eigene.txt", "meins");
  auto done = install_release(request("2", {{"bin/run", "run"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "run"}, {"alt/eigene.txt", "meins"}}));
}

// Content is looked up by its hash, not by its path: no object for "Karte" is in the job folder,
// yet the install finds it through the old index at data/karte.pak. The old path itself must not
// reappear.
TEST_F(InstallReleaseTest, ContentMovedToAnotherPathIsCopiedFromItsOldPath) {
  install_with_objects("1", {{"bin/run", "run"}, {"data/karte.pak", "Karte"}});
  auto done = install_release(request("2", {{"bin/run", "run"}, {"assets/maps/karte.pak", "Karte"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(tree(current()),
            (std::map<std::string, std::string>{{"bin/run", "run"}, {"assets/maps/karte.pak", "Karte"}}));
}

// The bytes "run" lie on disk in the current version throughout, but without an index entry that
// names them the install must not pick them up by path alone.
TEST_F(InstallReleaseTest, WithoutAUsableIndexEveryFileMustBeAnObject) {
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"index missing", [](const fs::path& v) { fs::remove(installed_index_path(v)); }},
      {"index broken", [](const fs::path& v) { write_text(installed_index_path(v), "{\"version\":"); }},
      {"index path unsafe",
       [](const fs::path& v) {
         // Size 3 and the hash are right for "run", so the path is the only thing this index can
         // be rejected for.
         write_text(installed_index_path(v),
                    R"({"version":"1","platform":"linux","build":{"exe":"bin/run","args":[],"files":[)"
                    R"({"path":"../bin/run","size":3,"sha256":")" +
                        sha256_hex("run") + R"("}]}})");
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    // Starts each case from an empty install folder, so the damage done by the case before cannot
    // affect the install that follows.
    fs::remove_all(install_dir());
    install_with_objects("1", {{"bin/run", "run"}});
    damage(current());
    auto done = install_release(request("2", {{"bin/run", "run"}}), job());
    ASSERT_FALSE(done);
    // The index's own bad path is the rule's error; otherwise nothing names the content.
    const std::string expected = std::string(name) == "index path unsafe" ? "Unsicherer Pfad im Release: ../bin/run"
                                                                           : "Datei fehlt: bin/run";
    EXPECT_EQ(done.error().text(), expected);
    EXPECT_EQ(read_text(current() / "bin" / "run"), "run");
  }
}

// Here the index does name the content, so the lookup succeeds and the failure comes only when the
// file is copied. That is why the error differs from "Datei fehlt", which means no source was
// known at all.
TEST_F(InstallReleaseTest, AFileNamedByTheIndexButMissingIsACopyError) {
  install_with_objects("1", {{"bin/run", "run"}});
  fs::remove(current() / "bin" / "run");
  auto done = install_release(request("2", {{"bin/run", "run"}}), job());
  ASSERT_FALSE(done);
  // The chain lists the outer step first and the system's own reason after it.
  EXPECT_EQ(done.error().chain(),
            (std::vector<std::string>{"Kopieren von bin/run", test::missing_file_text()}));
}

TEST_F(InstallReleaseTest, UnsafeReleasePathsEndTheInstallBeforeTheExchange) {
  // Each case holds a file path, an exe and the expected message. The third has a harmless file
  // path and a backslash in the exe, so the exe must be checked as well; in the fourth "/./" has
  // no segment left once slashes and dots are dropped, which gives the message for an empty path.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"../ausbruch", "bin/run", "Unsicherer Pfad im Release: ../ausbruch"},
      {"C:/windows/x", "bin/run", "Unsicherer Pfad im Release: C:/windows/x"},
      {"bin/run", "bin\\run", "Unsicherer Pfad im Release: bin\\run"},
      {"bin/run", "/./", "Leerer Pfad im Release"},
  };
  install_with_objects("1", {{"bin/run", "alt"}});
  for (const auto& [path, exe, message] : cases) {
    SCOPED_TRACE(path + " " + exe);
    // With the object present, a missing file cannot be what ends the install; only the path rule
    // can.
    put_object("neu");
    auto done = install_release(request("2", {{path, "neu"}}, exe), job());
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().text(), message);
    EXPECT_EQ(read_text(current() / "bin" / "run"), "alt");
    EXPECT_FALSE(fs::exists(dir_ / "ausbruch"));
  }
}

TEST_F(InstallReleaseTest, OnlyTheDirectlyPrecedingVersionIsKept) {
  install_with_objects("1", {{"bin/run", "v1"}});
  install_with_objects("2", {{"bin/run", "v2"}});
  install_with_objects("3", {{"bin/run", "v3"}});
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v3");
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v2");
  // Exactly demo and demo.old: version 1, staging and any folder used during the exchange must be
  // gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(install_dir()), fs::directory_iterator()), 2);

  // request() copies this flag into keep_previous, so it must be set before the install.
  // Afterwards neither version 3 nor the older copy of version 2 may remain as demo.old.
  keep_previous_ = false;
  install_with_objects("4", {{"bin/run", "v4"}});
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v4");
  EXPECT_FALSE(fs::exists(old()));
}

TEST_F(InstallReleaseTest, AFailedMoveAsideLeavesTheCurrentVersionInPlace) {
  install_with_objects("1", {{"bin/run", "v1"}});
  // A first install leaves no demo.old, so one is made by hand; its marker file shows later
  // whether this very folder survived.
  write_text(old() / "vorher", "die Rollback-Kopie");
  put_object("v2");
  const InstallRequest r = request("2", {{"bin/run", "v2"}});
  // Stands for a file of the current version held open by a program.
  const std::error_code in_use = std::make_error_code(std::errc::device_or_resource_busy);
  // Refuses only the rename that starts at the current folder, leaving the disk untouched and
  // reporting through ec as fs::rename does. Other renames really happen.
  auto busy = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (from == current()) ec = in_use;
    else fs::rename(from, to, ec);
  };
  auto done = install_release(r, job(), busy);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().chain(),
            (std::vector<std::string>{"Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)",
                                      os_error_text(in_use)}));
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v1");
  EXPECT_EQ(read_text(staging() / "bin" / "run"), "v2");  // complete
  EXPECT_TRUE(read_installed_index(staging()));
  // The previous version stays the rollback copy until the new one is in place.
  EXPECT_EQ(read_text(old() / "vorher"), "die Rollback-Kopie");
  EXPECT_FALSE(fs::exists(install_dir() / "demo.old.swap"));

  // The next attempt starts from a fresh staging folder.
  write_text(staging() / "rest", "vom Fehlversuch");
  // The job folder was not cleared, so the object "v2" is still there for the retry. Without a
  // third argument the install uses its normal rename.
  auto again = install_release(r, job());
  ASSERT_TRUE(again) << again.error().text();
  // The exact comparison also proves that "rest" from the failed attempt did not slip into the new
  // version.
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "v2"}}));
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_FALSE(fs::exists(install_dir() / "demo.old.swap"));
}

// A stop between moving the previous version aside and the rest of the
// exchange leaves it as "{id}.old.swap": the next install gives it its name
// back, or removes it once the current version holds that name.
TEST_F(InstallReleaseTest, APreviousVersionLeftAsideByAStopIsRestoredOrRemoved) {
  install_with_objects("1", {{"bin/run", "v1"}});
  write_text(install_dir() / "demo.old.swap" / "bin" / "run", "v0");
  put_object("v2");
  keep_previous_ = true;
  ASSERT_TRUE(install_release(request("2", {{"bin/run", "v2"}}), job()));
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v2");
  // The current version was 1 when this install began, so 1 must end up as demo.old; the recovered
  // v0 is one version too old to keep.
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v1");
  EXPECT_FALSE(fs::exists(install_dir() / "demo.old.swap"));

  // Left beside a previous version that has its name: only removed.
  write_text(install_dir() / "demo.old.swap" / "bin" / "run", "v0");
  put_object("v3");
  ASSERT_TRUE(install_release(request("3", {{"bin/run", "v3"}}), job()));
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v2");
  EXPECT_FALSE(fs::exists(install_dir() / "demo.old.swap"));
}

TEST_F(InstallReleaseTest, AFailedMoveIntoPlaceLeavesThePreviousVersion) {
  install_with_objects("1", {{"bin/run", "v1"}});
  put_object("v2");
  // Refuses the second step of the exchange: by then the current version has already been moved to
  // demo.old.
  auto refuse = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (from == staging()) ec = std::make_error_code(std::errc::permission_denied);
    else fs::rename(from, to, ec);
  };
  auto done = install_release(request("2", {{"bin/run", "v2"}}), job(), refuse);
  ASSERT_FALSE(done);
  // This error is the bare system text, without the added message that a failed move aside
  // carries.
  EXPECT_EQ(done.error().text(), os_error_text(std::make_error_code(std::errc::permission_denied)));
  // The failed call does not move version 1 back, so no current folder exists until a later
  // install runs. Both versions are still complete, one as demo.old and one in staging.
  EXPECT_FALSE(fs::exists(current()));
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v1");
  EXPECT_EQ(read_text(staging() / "bin" / "run"), "v2");
}

// The same state as a power cut between the two renames leaves: the next
// install must put the current version back before it removes "{id}.old",
// or the user's own files would be gone.
TEST_F(InstallReleaseTest, AnInstallStoppedBetweenItsRenamesKeepsTheUsersFiles) {
  install_with_objects("1", {{"bin/run", "v1"}});
  write_text(current() / "saves" / "slot1", "Spielstand");
  put_object("v2");
  auto refuse = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (from == staging()) ec = std::error_code(EIO, std::system_category());
    else fs::rename(from, to, ec);
  };
  // The user's save was in the current folder, so the first rename took it along into demo.old.
  ASSERT_FALSE(install_release(request("2", {{"bin/run", "v2"}}), job(), refuse));
  ASSERT_FALSE(fs::exists(current()));

  auto done = install_release(request("2", {{"bin/run", "v2"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  // The save can be carried over only if version 1 was treated as the current version again; a
  // plain first install of version 2 would contain bin/run alone.
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "v2"}, {"saves/slot1", "Spielstand"}}));
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v1");
}

}  // namespace
}  // namespace ludorin

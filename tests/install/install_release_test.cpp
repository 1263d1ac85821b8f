#include "install/install_release.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "install/installed_index.h"
#include "library/manifest.h"
#include "server/sha256.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// One release file: its path and content.
struct Content {
  std::string path;
  std::string bytes;
};

FileEntry entry(const Content& c) { return FileEntry{c.path, c.bytes.size(), sha256_hex(c.bytes)}; }

struct stat stat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

class InstallReleaseTest : public ::testing::Test {
 protected:
  fs::path install_dir() const { return dir_ / "games"; }
  fs::path current() const { return install_dir() / "demo"; }
  fs::path old() const { return install_dir() / "demo.old"; }
  fs::path staging() const { return install_dir() / "demo.staging"; }
  fs::path job() const { return dir_ / "downloads" / "demo"; }

  // The object of a content in the job folder, as the transfer leaves it.
  void put_object(const std::string& bytes) { write_text(job() / sha256_hex(bytes), bytes); }
  void clear_job() { fs::remove_all(job()); }

  InstallRequest request(const std::string& version, const std::vector<Content>& files,
                         std::string exe = "bin/run", std::string platform = "linux") {
    PlatformBuild build{std::move(exe), {"--vollbild", "a b"}, {}};
    for (const Content& c : files) build.files.push_back(entry(c));
    InstallRequest r;
    r.server_text = " https://spiele.example/ ";
    r.release.id = "demo";
    r.release.name = "Demo Spiel";
    r.release.version = version;
    r.release.kind = EntryKind::Program;
    r.release.description = "Ein \"Test\"\nmit Umbruch";
    r.release.platforms[platform] = build;
    r.platform = std::move(platform);
    r.install_dir = install_dir();
    r.keep_previous = keep_previous_;
    return r;
  }

  // An install as the worker runs it: every object present, then the job
  // folder removed.
  void install_with_objects(const std::string& version, const std::vector<Content>& files) {
    for (const Content& c : files) put_object(c.bytes);
    auto done = install_release(request(version, files), job());
    ASSERT_TRUE(done) << done.error().text();
    clear_job();
  }

  // The regular files below a version folder with their contents, leaving
  // out what the install writes itself.
  static std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const fs::path rel = fs::relative(e.path(), folder);
      if (e.is_regular_file() && *rel.begin() != ".ludorin" && rel != "ludorin.toml")
        out[rel.generic_string()] = read_text(e.path());
    }
    return out;
  }

  test::TempDir dir_;
  bool keep_previous_ = true;
};

TEST_F(InstallReleaseTest, FirstInstallTakesEveryFileFromTheObjects) {
  const std::vector<Content> files{{"bin/run", "#!/bin/sh\n"}, {"data/level1.dat", "Level 1"}};
  for (const Content& c : files) put_object(c.bytes);
  const InstallRequest r = request("1.0", files);
  auto done = install_release(r, job());
  ASSERT_TRUE(done) << done.error().text();

  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "#!/bin/sh\n"},
                                                                 {"data/level1.dat", "Level 1"}}));
  const auto index = read_installed_index(current());
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, (InstalledIndex{"1.0", "linux", r.release.platforms.at("linux")}));
  EXPECT_FALSE(fs::exists(old()));
  EXPECT_FALSE(fs::exists(staging()));
  // The objects stay for the worker to remove.
  for (const Content& c : files) EXPECT_TRUE(fs::is_regular_file(job() / sha256_hex(c.bytes))) << c.path;
}

TEST_F(InstallReleaseTest, ManifestReadsBackAsTheInstalledEntry) {
  const std::vector<Content> files{{"bin/game.exe", "MZ"}};
  put_object("MZ");
  ASSERT_TRUE(install_release(request("2.1", files, "/bin//./game.exe", "windows"), job()));

  auto manifest = load_manifest(current() / "ludorin.toml");
  ASSERT_TRUE(manifest) << manifest.error().text();
  ProjectManifest expected;
  expected.id = "demo";
  expected.name = "Demo Spiel";
  expected.version = "2.1";
  expected.kind = EntryKind::Program;
  expected.description = "Ein \"Test\"\nmit Umbruch";
  // The release path rule's result, joined with this system's separator.
  expected.launch.windows = LaunchTarget{fs::path("bin") / "game.exe", {"--vollbild", "a b"}, {}, {}};
  expected.update = UpdateSource{" https://spiele.example/ "};
  EXPECT_EQ(*manifest, expected);
}

TEST_F(InstallReleaseTest, UpdateCopiesUnchangedFilesAndCarriesOverUserFiles) {
  install_with_objects("1", {{"bin/run", "v1 run"}, {"data/a.pak", "A"}, {"data/b.pak", "B1"}});
  write_text(current() / "saves" / "slot1.sav", "Spielstand");
  write_text(current() / "data" / "settings.ini", "hell=1");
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
  EXPECT_FALSE(fs::exists(current() / ".ludorin" / "eigenes"));
  EXPECT_EQ(read_installed_index(current())->version, "2");
  EXPECT_EQ(read_text(old() / "data" / "b.pak"), "B1");
  EXPECT_EQ(read_installed_index(old())->version, "1");
}

TEST_F(InstallReleaseTest, PathsTheOldReleaseListedAreDroppedUserFilesStay) {
  install_with_objects("1", {{"bin/run", "run"}, {"alt/veraltet.dll", "weg"}});
  write_text(current() / "alt" / "eigene.txt", "meins");
  auto done = install_release(request("2", {{"bin/run", "run"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "run"}, {"alt/eigene.txt", "meins"}}));
}

TEST_F(InstallReleaseTest, ContentMovedToAnotherPathIsCopiedFromItsOldPath) {
  install_with_objects("1", {{"bin/run", "run"}, {"data/karte.pak", "Karte"}});
  auto done = install_release(request("2", {{"bin/run", "run"}, {"assets/maps/karte.pak", "Karte"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(tree(current()),
            (std::map<std::string, std::string>{{"bin/run", "run"}, {"assets/maps/karte.pak", "Karte"}}));
}

TEST_F(InstallReleaseTest, WithoutAUsableIndexEveryFileMustBeAnObject) {
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"index missing", [](const fs::path& v) { fs::remove(installed_index_path(v)); }},
      {"index broken", [](const fs::path& v) { write_text(installed_index_path(v), "{\"version\":"); }},
      {"index path unsafe",
       [](const fs::path& v) {
         write_text(installed_index_path(v),
                    R"({"version":"1","platform":"linux","build":{"exe":"bin/run","args":[],"files":[)"
                    R"({"path":"../bin/run","size":3,"sha256":")" +
                        sha256_hex("run") + R"("}]}})");
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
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

TEST_F(InstallReleaseTest, AFileNamedByTheIndexButMissingIsACopyError) {
  install_with_objects("1", {{"bin/run", "run"}});
  fs::remove(current() / "bin" / "run");
  auto done = install_release(request("2", {{"bin/run", "run"}}), job());
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().chain(),
            (std::vector<std::string>{"Kopieren von bin/run", "No such file or directory (os error 2)"}));
}

TEST_F(InstallReleaseTest, UnsafeReleasePathsEndTheInstallBeforeTheExchange) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"../ausbruch", "bin/run", "Unsicherer Pfad im Release: ../ausbruch"},
      {"C:/windows/x", "bin/run", "Unsicherer Pfad im Release: C:/windows/x"},
      {"bin/run", "bin\\run", "Unsicherer Pfad im Release: bin\\run"},
      {"bin/run", "/./", "Leerer Pfad im Release"},
  };
  install_with_objects("1", {{"bin/run", "alt"}});
  for (const auto& [path, exe, message] : cases) {
    SCOPED_TRACE(path + " " + exe);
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
  EXPECT_EQ(std::distance(fs::directory_iterator(install_dir()), fs::directory_iterator()), 2);

  keep_previous_ = false;
  install_with_objects("4", {{"bin/run", "v4"}});
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v4");
  EXPECT_FALSE(fs::exists(old()));
}

TEST_F(InstallReleaseTest, AFailedMoveAsideLeavesTheCurrentVersionInPlace) {
  install_with_objects("1", {{"bin/run", "v1"}});
  write_text(old() / "vorher", "weg damit");  // a previous version is removed first
  put_object("v2");
  const InstallRequest r = request("2", {{"bin/run", "v2"}});
  // What Windows reports while a file of the current version is open.
  auto busy = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (from == current()) ec = std::error_code(EBUSY, std::system_category());
    else fs::rename(from, to, ec);
  };
  auto done = install_release(r, job(), busy);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().chain(),
            (std::vector<std::string>{"Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)",
                                      "Device or resource busy (os error 16)"}));
  EXPECT_EQ(read_text(current() / "bin" / "run"), "v1");
  EXPECT_EQ(read_text(staging() / "bin" / "run"), "v2");  // complete
  EXPECT_TRUE(read_installed_index(staging()));
  EXPECT_FALSE(fs::exists(old()));

  // The next attempt starts from a fresh staging folder.
  write_text(staging() / "rest", "vom Fehlversuch");
  auto again = install_release(r, job());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "v2"}}));
  EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(InstallReleaseTest, AFailedMoveIntoPlaceLeavesThePreviousVersion) {
  install_with_objects("1", {{"bin/run", "v1"}});
  put_object("v2");
  auto refuse = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (from == staging()) ec = std::error_code(EACCES, std::system_category());
    else fs::rename(from, to, ec);
  };
  auto done = install_release(request("2", {{"bin/run", "v2"}}), job(), refuse);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text(), "Permission denied (os error 13)");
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
  ASSERT_FALSE(install_release(request("2", {{"bin/run", "v2"}}), job(), refuse));
  ASSERT_FALSE(fs::exists(current()));

  auto done = install_release(request("2", {{"bin/run", "v2"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(tree(current()), (std::map<std::string, std::string>{{"bin/run", "v2"}, {"saves/slot1", "Spielstand"}}));
  EXPECT_EQ(read_text(old() / "bin" / "run"), "v1");
}

TEST_F(InstallReleaseTest, FirstUseOfAnObjectIsALinkAndASecondPathAnIndependentCopy) {
  const std::string bytes(100000, 'x');
  put_object(bytes);
  put_object("r");
  auto done = install_release(request("1", {{"bin/run", "r"}, {"a.pak", bytes}, {"b/a-kopie.pak", bytes}}), job());
  ASSERT_TRUE(done) << done.error().text();

  const struct stat object = stat_of(job() / sha256_hex(bytes));
  const struct stat first = stat_of(current() / "a.pak");
  const struct stat second = stat_of(current() / "b" / "a-kopie.pak");
  EXPECT_EQ(first.st_ino, object.st_ino);
  EXPECT_NE(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_nlink, 1u);

  write_text(current() / "b" / "a-kopie.pak", "geändert");
  EXPECT_EQ(read_text(current() / "a.pak"), bytes);
  clear_job();  // as the worker does after the install
  EXPECT_EQ(read_text(current() / "a.pak"), bytes);
  EXPECT_EQ(stat_of(current() / "a.pak").st_nlink, 1u);
}

TEST_F(InstallReleaseTest, FilesCopiedFromTheCurrentVersionKeepTheirModes) {
  install_with_objects("1", {{"bin/run", "#!/bin/sh\n"}, {"data/x", "1"}});
  ASSERT_EQ(::chmod((current() / "bin" / "run").c_str(), 0775), 0);  // beyond the usual umask
  write_text(current() / "tools" / "eigenes.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((current() / "tools" / "eigenes.sh").c_str(), 0700), 0);

  put_object("2");
  auto done = install_release(request("2", {{"bin/run", "#!/bin/sh\n"}, {"data/x", "2"}}), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(stat_of(current() / "bin" / "run").st_mode & 0777, 0775u);
  EXPECT_EQ(stat_of(current() / "tools" / "eigenes.sh").st_mode & 0777, 0700u);
}

// Objects arrive as plain data; the program of a Linux build must still run,
// and nothing else gains the bit.
TEST_F(InstallReleaseTest, TheLinuxProgramFileBecomesExecutable) {
  ::umask(022);
  install_with_objects("1", {{"bin/run", "#!/bin/sh\nexit 0\n"}, {"data/x", "1"}});
  EXPECT_EQ(stat_of(current() / "bin" / "run").st_mode & 0777, 0755u);
  EXPECT_EQ(stat_of(current() / "data" / "x").st_mode & 0777, 0644u);
  EXPECT_EQ(::access((current() / "bin" / "run").c_str(), X_OK), 0);

  // A Windows build runs through a runner and keeps the modes it came with.
  put_object("MZ");
  auto done = install_release(request("2", {{"Spiel.exe", "MZ"}}, "Spiel.exe", "windows"), job());
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ(stat_of(current() / "Spiel.exe").st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace ludorin

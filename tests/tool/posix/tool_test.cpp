// What ludorin-tool does with file modes, links, FIFOs, inodes and names
// that are not UTF-8.
#include "tool/tool.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/release.h"
#include "server/sha256.h"
#include "support/temp_dir.h"
#include "tool/tool_fixture.h"

namespace ludorin {
namespace {

using test::ToolTest;

// Checks the tool's results at the level of the file system: permission bits, symbolic links,
// FIFOs, inode numbers and file names with invalid bytes. The tests start from the key and the
// builds of the fixture, run keygen or publish, and then inspect the secret file or the server
// folder srv. Refused calls are checked for their exact message and for leaving nothing behind.
TEST_F(ToolTest, KeygenWritesAPrivateSecretAndNeverOverwrites) {
  EXPECT_EQ(public_key_.size(), 64u);
  EXPECT_EQ(public_key_.find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat(secret().c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string secret_text = test::read_text(secret());
  EXPECT_EQ(secret_text.size(), 65u);
  EXPECT_EQ(secret_text.find(public_key_), std::string::npos);

  // The second call names the same file and must fail with EEXIST. Overwriting would lose the key
  // that belongs to public_key_, so the content is compared again afterwards.
  auto again = run_tool({"keygen", "--secret", secret()});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "Fehler: Schlüsseldatei " + secret() + " konnte nicht angelegt werden: File exists (os error 17)\n");
  EXPECT_EQ(test::read_text(secret()), secret_text);
}

TEST_F(ToolTest, PublishedFilesAreReadableByOthersLikeAnyNewFile) {
  // Whoever serves the folder (a web server's user, a share) must be able to
  // read objects as well as the manifest; only the secret key is private.
  const mode_t previous = ::umask(022);
  // The umask belongs to the whole process, so it is set just around this call and restored before
  // the ASSERT below can leave the test. With 022, a file created with 0666 ends up as 0644.
  auto p = publish(both_builds());
  ::umask(previous);
  ASSERT_EQ(p.status, 0) << p.err;
  auto mode_of = [](const std::filesystem::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
  };
  const auto release_dir = dir_ / "srv" / "demo";
  EXPECT_EQ(mode_of(release_dir / "latest.json"), 0644u);
  EXPECT_EQ(mode_of(release_dir / "latest.json.sig"), 0644u);
  EXPECT_EQ(mode_of(dir_ / "srv" / "catalog.json"), 0644u);
  // Objects are checked one by one, because they could be created in another way than the
  // manifests.
  for (const auto& object : std::filesystem::directory_iterator(release_dir / "objects"))
    EXPECT_EQ(mode_of(object.path()), 0644u) << object.path();
}

// A link to a file is published as that file; anything that would not end
// up in the release as a file is refused by name instead of being left out.
TEST_F(ToolTest, PublishFollowsLinksToFilesAndRefusesOtherLinks) {
  namespace fs = std::filesystem;
  test::write_text(dir_ / "ziel" / "gemeinsam.dat", "geteilt");
  // The target lies outside the build folder, so the release can only get its content by following
  // the link.
  fs::create_symlink(dir_ / "ziel" / "gemeinsam.dat", dir_ / "lin" / "daten" / "link.dat");
  auto p = publish({"--build", "linux=" + (dir_ / "lin").string(), "--exe", "linux=bin/spiel"});
  ASSERT_EQ(p.status, 0) << p.err;
  auto release = parse_release(test::read_text(dir_ / "srv" / "demo" / "latest.json"));
  ASSERT_TRUE(release);
  const auto& files = release->platforms.at("linux").files;
  ASSERT_EQ(files.size(), 4u);
  // The size is that of the target, 7 bytes for "geteilt", and the path is that of the link.
  EXPECT_EQ(files[3], (FileEntry{"daten/link.dat", 7, sha256_hex("geteilt")}));
  EXPECT_EQ(test::read_text(dir_ / "srv" / "demo" / "objects" / sha256_hex("geteilt")), "geteilt");
  // A link stored here would break as soon as the server folder is copied elsewhere or the target
  // goes away.
  EXPECT_FALSE(fs::is_symlink(dir_ / "srv" / "demo" / "objects" / sha256_hex("geteilt")));

  struct LinkCase {
    std::string folder;
    // Puts the one offending entry into a build folder that is otherwise valid.
    std::function<void(const fs::path&)> make;
    std::string message;
  };
  const LinkCase cases[] = {
      {"ordnerlink", [&](const fs::path& b) { fs::create_directory_symlink(dir_ / "ziel", b / "mehr"); },
       "Build-Datei mehr (linux) ist eine Verknüpfung auf einen Ordner"},
      {"haengend", [](const fs::path& b) { fs::create_symlink(b / "weg", b / "daten" / "tot.dat"); },
       "Build-Datei daten/tot.dat (linux) ist eine Verknüpfung ohne Ziel"},
      {"schleife", [](const fs::path& b) { fs::create_symlink(b / "kreis", b / "kreis"); },
       "Build-Datei kreis (linux) ist eine Verknüpfung ohne Ziel"},
      {"fifo", [](const fs::path& b) { ASSERT_EQ(::mkfifo((b / "rohr").c_str(), 0600), 0); },
       "Build-Datei rohr (linux) ist keine gewöhnliche Datei"},
      {"fifolink",
       [&](const fs::path& b) {
         // The pipe lies outside the build, so only the link to it can cause the refusal. A failed
         // ASSERT leaves just this lambda, not the test.
         ASSERT_EQ(::mkfifo((dir_ / "ziel" / "rohr").c_str(), 0600), 0);
         fs::create_symlink(dir_ / "ziel" / "rohr", b / "rohrlink");
       },
       "Build-Datei rohrlink (linux) ist eine Verknüpfung auf etwas anderes als eine Datei"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case has its own folder, so the entry of an earlier case cannot cause the refusal of a
    // later one.
    const fs::path build = dir_ / c.folder;
    test::write_text(build / "start", "");
    // The dangling link is created inside daten, which must exist by then.
    fs::create_directories(build / "daten");
    c.make(build);
    auto refused = publish({"--build", "linux=" + build.string(), "--exe", "linux=start"}, "andere");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Fehler: " + c.message + "\n");
    // The id andere is used by these cases alone, so its folder would show that a refused publish
    // had already written something.
    EXPECT_FALSE(fs::exists(dir_ / "srv" / "andere"));
  }
}

// A stored object is named by its content; one already there with that
// name and size is left as it is, one of the wrong size is replaced.
TEST_F(ToolTest, PublishWritesOnlyObjectsThatAreMissing) {
  namespace fs = std::filesystem;
  ASSERT_EQ(publish(both_builds()).status, 0);
  const fs::path objects = dir_ / "srv" / "demo" / "objects";
  // A file that is replaced by a newly created one gets another inode number, which a comparison
  // of the content would not reveal.
  auto inode = [](const fs::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  };
  const fs::path same = objects / sha256_hex("gleich");
  const fs::path shortened = objects / sha256_hex("linux-programm");
  const auto same_inode = inode(same);
  // Cuts the object from 14 bytes to 4 under its old name, so its size no longer fits.
  test::write_text(shortened, "kurz");

  ASSERT_EQ(publish(both_builds()).status, 0);
  EXPECT_EQ(inode(same), same_inode);
  EXPECT_EQ(test::read_text(shortened), "linux-programm");
  // Both builds together make three objects; a temporary file left beside them would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(objects), {}), 3);
}

TEST_F(ToolTest, PublishRefusesAFileNameThatIsNotUtf8) {
  test::write_text(dir_ / "schlecht" / "start", "");
  // 0xE9 opens a three-byte sequence in UTF-8, but a dot follows, so the name is invalid. The
  // message shows U+FFFD in its place and stays valid text itself.
  test::write_text(dir_ / "schlecht" / "daten" / "caf\xe9.dat", "x");
  auto p = publish({"--build", "linux=" + (dir_ / "schlecht").string(), "--exe", "linux=start"});
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "Fehler: Kein gültiger UTF-8-Text im Namen: Build-Datei daten/caf\uFFFD.dat (linux)\n");
  // Not even the server folder is created, so the names are checked before the first write.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv"));
}

}  // namespace
}  // namespace ludorin

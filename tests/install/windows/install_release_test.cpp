/*
 * Installs a Windows build of one file from a folder of fetched objects and checks the backslashes
 * in the written manifest and the outcome when the current folder cannot be moved. request stores
 * the object under its SHA-256 name before it returns the matching request, so install_release
 * finds it in job(). A new version is put together in staging() and then takes the place of
 * current().
 */
#include "install/install_release.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "library/manifest.h"
#include "server/sha256.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

class InstallReleaseWindowsTest : public ::testing::Test {
 protected:
  fs::path install_dir() const { return dir_ / "games"; }
  fs::path current() const { return install_dir() / "demo"; }
  fs::path staging() const { return install_dir() / "demo.staging"; }
  fs::path job() const { return dir_ / "downloads" / "demo"; }

  // A Windows build of one file, its object already fetched.
  InstallRequest request(const std::string& version, const std::string& content, const std::string& exe) {
    write_text(job() / sha256_hex(content), content);
    InstallRequest r;
    r.server_text = "\\\\nas\\spiele";
    r.release.id = "demo";
    r.release.name = "Demo";
    r.release.version = version;
    // The file's path is fixed while exe comes from the caller, so a test can spell the same
    // program in another way.
    r.release.platforms["windows"] = PlatformBuild{exe, {}, {{"bin/daten/spiel.exe", content.size(), sha256_hex(content)}}};
    r.platform = "windows";
    r.install_dir = install_dir();
    return r;
  }

  test::TempDir dir_;
};

TEST_F(InstallReleaseWindowsTest, TheInstalledManifestsExeUsesBackslashes) {
  // The second spelling has a leading slash, a doubled slash and a "." step. Both must end up as
  // the same relative path.
  for (const char* exe : {"bin/daten/spiel.exe", "/bin//./daten/spiel.exe"}) {
    SCOPED_TRACE(exe);
    ASSERT_TRUE(install_release(request("1", "MZ", exe), job()));
    // A backslash is doubled within a quoted TOML string. Loading the manifest below turns each
    // pair back into one.
    EXPECT_NE(read_text(current() / "ludorin.toml").find(R"(exe = "bin\\daten\\spiel.exe")"), std::string::npos)
        << read_text(current() / "ludorin.toml");
    auto manifest = load_manifest(current() / "ludorin.toml");
    ASSERT_TRUE(manifest) << manifest.error().text();
    ASSERT_TRUE(manifest->launch.windows);
    EXPECT_FALSE(manifest->launch.linux);
    // native() compares the stored characters, whereas path equality does not tell the two
    // separators apart.
    EXPECT_EQ(manifest->launch.windows->exe.native(), L"bin\\daten\\spiel.exe");
  }
}

// Windows refuses to rename a folder while a file in it is open; Wine does
// not, so the refusal comes through the rename seam.
TEST_F(InstallReleaseWindowsTest, AnOpenFileKeepsTheCurrentVersionInPlace) {
  ASSERT_TRUE(install_release(request("1", "v1", "bin/daten/spiel.exe"), job()));
  const InstallRequest r = request("2", "v2", "bin/daten/spiel.exe");
  auto open_file = [&](const fs::path& from, const fs::path& to, std::error_code& ec) {
    // Only moving the current folder away fails. Other renames are real.
    if (from == current()) ec = std::error_code(ERROR_SHARING_VIOLATION, std::system_category());
    else fs::rename(from, to, ec);
  };
  auto done = install_release(r, job(), open_file);
  ASSERT_FALSE(done);
  ASSERT_EQ(done.error().chain().size(), 2u);
  EXPECT_EQ(done.error().chain()[0], "Alte Version konnte nicht verschoben werden (Dateien noch geöffnet?)");
  EXPECT_EQ(read_text(current() / "bin" / "daten" / "spiel.exe"), "v1");
  EXPECT_EQ(read_text(staging() / "bin" / "daten" / "spiel.exe"), "v2");

  // The same request works again with the staging folder still there from the failed attempt.
  auto again = install_release(r, job());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(read_text(current() / "bin" / "daten" / "spiel.exe"), "v2");
  EXPECT_FALSE(fs::exists(staging()));
}

}  // namespace
}  // namespace ludorin

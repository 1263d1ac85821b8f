// Project folders and manifests under non-ASCII names: the paths the
// library hands on must name the folders that are on the disk.

#include <gtest/gtest.h>

#include "library/manifest.h"
#include "library/scan.h"
#include "platform/utf8_path.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using platform::join_utf8;
using platform::utf8_text;
using test::TempDir;
using test::write_text;

// Beyond umlauts these cover a capital ẞ, an emoji that needs two UTF-16 units, and a script with
// no ASCII letters.
const char* const kFolderNames[] = {"Grüße", "STRAẞE", "Ærø Ünïcödé", "Spiele 😀", "日本語"};

TEST(UnicodeFolders, ManifestLoadsFromTheFolderAndNamesItInErrors) {
  for (const char* name : kFolderNames) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path folder = join_utf8(dir.path(), name);
    write_text(folder / "ludorin.toml", "name = 'Grüße'\n[launch.windows]\nexe = 'bin/Spiel ß.exe'\n");
    auto manifest = load_manifest(folder / "ludorin.toml");
    ASSERT_TRUE(manifest.has_value()) << manifest.error().text();
    // Paths compare by their parts, so the test does not depend on which separator the join puts
    // in.
    EXPECT_EQ(manifest->launch.windows->exe, join_utf8("bin", "Spiel ß.exe"));

    const fs::path absent = join_utf8(folder, "fehlt.toml");
    // The folder exists and only the file is absent, so the message must open with the full path
    // as UTF-8 text, non-ASCII folder included.
    auto missing = load_manifest(absent);
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().text().starts_with(utf8_text(absent) + " could not be read"))
        << missing.error().text();
  }
}

TEST(UnicodeFolders, ScanFindsProjectsBelowThemWithTheirPaths) {
  TempDir dir;
  const fs::path root = join_utf8(dir.path(), "Bibliothek ä");
  // Each manifest lies two levels below the root, which is the depth of the scan. Its name repeats
  // the folder's, so each entry can be checked against its own folder whatever the listing order.
  for (const char* name : kFolderNames)
    write_text(join_utf8(join_utf8(root, name), "Ünter") / "ludorin.toml", std::string("name = '") + name + "'\n");
  std::vector<LibraryEntry> found;
  scan_folder(root, 2, found);
  ASSERT_EQ(found.size(), std::size(kFolderNames));
  for (const LibraryEntry& e : found) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.dir, join_utf8(join_utf8(root, e.name), "Ünter"));
    // Equal as UTF-8 bytes: a name that was re-encoded or normalised on the way would differ.
    EXPECT_EQ(utf8_text(e.dir.parent_path().filename()), e.name);
    // The path must also lead back to the file on disk, not just look right as text.
    EXPECT_TRUE(fs::is_regular_file(*e.manifest));
  }
}

TEST(UnicodeFolders, InstallFolderChildrenKeepTheirNames) {
  TempDir dir;
  write_text(join_utf8(dir.path(), "Grüße") / "ludorin.toml", "id = 'gruesse'\nname = 'Grüße'\n");
  // The .old suffix must be recognised after a non-ASCII stem too, which leaves one entry.
  write_text(join_utf8(dir.path(), "Grüße.old") / "ludorin.toml", "id = 'alt'\nname = 'Alt'\n");
  std::vector<LibraryEntry> found;
  scan_install_folder(dir.path(), found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].dir, join_utf8(dir.path(), "Grüße"));
}

}  // namespace
}  // namespace ludorin

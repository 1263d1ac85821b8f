/*
 * Pins down which paths of a staging folder get flushed to disk and in which order.
 * staging_flush_set sorts the tree into files and folders, and flush_staging_folder passes these
 * two lists to a pair of callbacks. The tests check the lists against a tree built anew for each
 * test, then the calls through recording callbacks, and finally run the default flushes on the
 * same tree.
 */
#include "install/staging_flush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAreArray;

class StagingFlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read as char8_t, the names are taken as UTF-8 on every platform. Plain char would follow the
    // code page on Windows, and the folder would not match the u8 path expected below.
    for (const char* file : {"start", "daten/welt.pak", "daten/karten/nord.map", ".ludorin/files.json",
                             "ludorin.toml", "Grüße/spielstand.sav"})
      add_file(fs::path(reinterpret_cast<const char8_t*>(file)));
    // No file leads to this folder, so a list made from the files' parents would miss it.
    fs::create_directories(staging / "leer");
#ifndef _WIN32
    // Links are not the install's to flush, nor to follow.
    fs::create_directory_symlink(dir / "anderswo", staging / "verweis");
    fs::create_directories(dir / "anderswo");
    // Not added to files: if the walk followed the link, the exact comparison of the lists would
    // fail.
    test::write_text(dir / "anderswo" / "fremd.bin", "y");
#endif
  }
  void add_file(const fs::path& rel) {
    fs::create_directories((staging / rel).parent_path());
    test::write_text(staging / rel, "x");
    files.push_back(staging / rel);
  }

  test::TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  fs::path staging = dir / "spiel.staging";
  std::vector<fs::path> files;
};

TEST_F(StagingFlushTest, EveryFileAndEveryFolderInsideOutward) {
  const StagingFlushSet set = staging_flush_set(staging);
  EXPECT_THAT(set.files, UnorderedElementsAreArray(files));
  const std::vector<fs::path> folders{staging / "daten" / "karten", staging / "daten", staging / ".ludorin",
                                      staging / fs::path(u8"Grüße"), staging / "leer", staging};
  EXPECT_THAT(set.folders, UnorderedElementsAreArray(folders));
  // Stops the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(set.folders.empty());
  EXPECT_EQ(set.folders.back(), staging);
  const auto at = [&](const fs::path& folder) {
    return std::find(set.folders.begin(), set.folders.end(), folder) - set.folders.begin();
  };
  EXPECT_LT(at(staging / "daten" / "karten"), at(staging / "daten")) << "a folder after the folders in it";
}

// Files that are links to stored objects have their bytes on disk; their
// folders still need the new names.
TEST_F(StagingFlushTest, LinkedObjectsAreLeftOutButNotTheirFolders) {
  // Full paths, in the form the set itself reports. Two of the six files drop out, and
  // daten/karten keeps no file to flush but must still be listed.
  const std::set<fs::path> durable{staging / "daten" / "welt.pak", staging / "daten" / "karten" / "nord.map"};
  const StagingFlushSet set = staging_flush_set(staging, durable);
  std::vector<fs::path> rest;
  for (const fs::path& file : files)
    if (!durable.contains(file)) rest.push_back(file);
  EXPECT_THAT(set.files, UnorderedElementsAreArray(rest));
  EXPECT_THAT(set.folders, ::testing::Contains(staging / "daten" / "karten"));
}

// Names are no use before the bytes they lead to: the files go first, and
// a failure there flushes no folder and is the result.
TEST_F(StagingFlushTest, FilesBeforeFoldersAndAFileFailureStopsThere) {
  std::vector<std::string> calls;
  StagingFlushers flushers{
      [&](const std::vector<fs::path>& paths) -> Status {
        calls.push_back("files:" + std::to_string(paths.size()));
        return {};
      },
      [&](const std::vector<fs::path>& paths) -> Status {
        calls.push_back("folders:" + std::to_string(paths.size()));
        return {};
      }};
  ASSERT_TRUE(flush_staging_folder(staging, {}, flushers));
  // Six files from SetUp; the folders are karten, daten, .ludorin, Grüße, leer and the staging
  // folder itself. The link counts as neither, so the numbers hold on Windows too.
  EXPECT_EQ(calls, (std::vector<std::string>{"files:6", "folders:6"}));

  calls.clear();
  // Only the file callback is replaced. The folder callback still records, so a folder flush after
  // the failure would appear in calls.
  flushers.files = [&](const std::vector<fs::path>&) -> Status {
    calls.push_back("files");
    return fail(std::string("E/A-Fehler"));
  };
  const Status flushed = flush_staging_folder(staging, {}, flushers);
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().text(), "E/A-Fehler");
  EXPECT_EQ(calls, std::vector<std::string>{"files"});
}

// The real flushes on a real tree.
TEST_F(StagingFlushTest, ThePlatformFlushesSucceedOnAStagingFolder) { EXPECT_TRUE(flush_staging_folder(staging)); }

}  // namespace
}  // namespace ludorin

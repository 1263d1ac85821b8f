/*
 * Checks that a save writes a temporary file beside the target and then renames it over the
 * target, so that the target holds either its old content or the new one whole. The first tests
 * call the writer in bare temporary folders; the later ones go through loading and saving of
 * config and state. What a failure leaves behind depends on the step: if the temporary file can't
 * be opened the old file is untouched, and if the rename fails the temporary file stays.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/config.h"
#include "core/state.h"
#include "support/data_home.h"
#include "support/os_texts.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;

// The last extension alone is replaced, so archive.tar.gz keeps ".tar". Dots in folder names don't
// count, and a name that merely begins with a dot has no extension and gets ".tmp" appended.
TEST(TemporarySibling, ReplacesTheExtensionWithTmp) {
  const std::pair<fs::path, fs::path> cases[] = {
      {"config.toml", "config.tmp"},
      {"state.json", "state.tmp"},
      {"/data/ludorin/config.toml", "/data/ludorin/config.tmp"},
      {"games/x.staging/ludorin.toml", "games/x.staging/ludorin.tmp"},
      {"README", "README.tmp"},
      {"/a.b/plain", "/a.b/plain.tmp"},
      {"archive.tar.gz", "archive.tar.tmp"},
      {".hidden", ".hidden.tmp"},
  };
  for (const auto& [path, tmp] : cases) EXPECT_EQ(temporary_sibling(path), tmp) << path;
}

TEST(WriteFileAtomic, CreatesMissingParentFolders) {
  TempDir dir;
  const fs::path target = dir / "a" / "b" / "c" / "config.toml";
  ASSERT_TRUE(write_file_atomic(target, "x = 1\n").has_value());
  EXPECT_EQ(read_text(target), "x = 1\n");
  EXPECT_FALSE(fs::exists(dir / "a" / "b" / "c" / "config.tmp"));
}

TEST(WriteFileAtomic, ReplacesTheOldContentWhole) {
  TempDir dir;
  const fs::path target = dir / "state.json";
  write_text(target, std::string(100000, 'o'));
  // The new content is shorter than the old, 70004 against 100000 bytes, so a leftover tail would
  // show. The length is passed with the literal because it would otherwise end at the NUL byte.
  const std::string bytes = std::string(70000, 'n') + std::string("\0end", 4);
  ASSERT_TRUE(write_file_atomic(target, bytes).has_value());
  EXPECT_EQ(read_text(target), bytes);
  ASSERT_TRUE(write_file_atomic(target, "").has_value());
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(WriteFileAtomic, WorksWithoutParentFolder) {
  TempDir dir;
  const fs::path old_cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before any assertion can
  // leave the test. A bare name has an empty parent path, for which no folder may be created.
  fs::current_path(dir.path());
  const auto written = write_file_atomic("plain", "text");
  fs::current_path(old_cwd);
  ASSERT_TRUE(written.has_value()) << written.error().text();
  EXPECT_EQ(read_text(dir / "plain"), "text");
  EXPECT_FALSE(fs::exists(dir / "plain.tmp"));
}

TEST(WriteFileAtomic, LeftoverTemporaryFileIsReplaced) {
  TempDir dir;
  // Longer than the new text, so appending or overwriting in place would leave '#' characters.
  write_text(dir / "config.tmp", std::string(5000, '#'));
  ASSERT_TRUE(write_file_atomic(dir / "config.toml", "scan_depth = 1\n").has_value());
  EXPECT_EQ(read_text(dir / "config.toml"), "scan_depth = 1\n");
  EXPECT_FALSE(fs::exists(dir / "config.tmp"));
}

// Failures carry the system's description alone: no path, no added words.
TEST(WriteFileAtomic, ParentIsARegularFile) {
  TempDir dir;
  write_text(dir / "blocker", "file");
  const auto written = write_file_atomic(dir / "blocker" / "config.toml", "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().chain().size(), 1u);
  EXPECT_EQ(written.error().text(), os_error_text(std::make_error_code(std::errc::not_a_directory)));
  EXPECT_EQ(read_text(dir / "blocker"), "file");
}

TEST(WriteFileAtomic, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  write_text(dir / "config.toml", "old = true\n");
  fs::create_directory(dir / "config.tmp");  // the temporary file cannot be opened
  const auto written = write_file_atomic(dir / "config.toml", "new = true\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().text(), test::write_to_folder_text());
  EXPECT_EQ(read_text(dir / "config.toml"), "old = true\n");
}

TEST(WriteFileAtomic, FailedRenameLeavesTheTemporaryFile) {
  TempDir dir;
  // The temporary file can be written here; it is the rename onto a folder with content that
  // fails.
  write_text(dir / "state.json" / "inside", "x");  // the target is a non-empty folder
  const auto written = write_file_atomic(dir / "state.json", "{}");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().chain().size(), 1u);
  EXPECT_EQ(read_text(dir / "state.tmp"), "{}");
  EXPECT_EQ(read_text(dir / "state.json" / "inside"), "x");
}

class DataFiles : public test::DataHomeTest {};

// A temporary file left over by an interrupted save is never taken for the
// real file.
TEST_F(DataFiles, LeftoverTemporaryFileIsNeverRead) {
  write_text(home.data_dir() / "config.tmp", "scan_depth = 9\n");
  write_text(home.data_dir() / "state.tmp", R"({"total_downloaded": 9})");
  // Leftovers must not be reported as disregarded files either, since they are not looked at.
  EXPECT_EQ(load_config(dir), default_config(home.data_dir()));
  EXPECT_EQ(load_state(dir), State{});
  EXPECT_FALSE(dir.disregarded_config().pending());
  EXPECT_FALSE(dir.disregarded_state().pending());

  write_text(home.data_dir() / "config.toml", "scan_depth = 4\n");
  write_text(home.data_dir() / "state.json", R"({"total_downloaded": 4})");
  EXPECT_EQ(load_config(dir).scan_depth, 4u);
  EXPECT_EQ(load_state(dir).total_downloaded, 4u);
}

TEST_F(DataFiles, LeftoverTemporaryFileIsReplacedByTheNextSave) {
  write_text(home.data_dir() / "config.tmp", "garbage");
  write_text(home.data_dir() / "state.tmp", "garbage");
  ASSERT_TRUE(save_config(dir, default_config(home.data_dir())).has_value());
  State empty;
  ASSERT_TRUE(save_state(dir, empty).has_value());
  EXPECT_FALSE(fs::exists(home.data_dir() / "config.tmp"));
  EXPECT_FALSE(fs::exists(home.data_dir() / "state.tmp"));
  EXPECT_EQ(load_config(dir), default_config(home.data_dir()));
}

// On a first start there is no data directory; the first save creates it.
TEST_F(DataFiles, FirstSaveCreatesTheDataDirectory) {
  ASSERT_FALSE(fs::exists(home.data_dir()));
  State state;
  // Gives the state some content, so that reading back a default State would not pass.
  record_start(state, "doom", 5);
  ASSERT_TRUE(save_state(dir, state).has_value());
  EXPECT_TRUE(fs::is_directory(home.data_dir()));
  EXPECT_EQ(load_state(dir), state);
}

}  // namespace
}  // namespace ludorin

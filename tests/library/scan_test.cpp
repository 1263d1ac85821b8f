/*
 * Checks how folders on disk become library entries and how entries from several sources merge
 * into one list. The first tests run the folder searches and the program check on small trees in
 * temporary folders. ScanLibrary then sends a whole Config through search, duplicate removal and
 * sorting, and the last tests give hand-made entries to those two final steps alone. Results are
 * mostly compared by id, sorted first where the order of a directory listing would otherwise
 * decide.
 */
#include "library/scan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "library/scan_helpers.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;
using test::ids;
using test::project;
using test::scan;

// A directory listing comes in no specified order, so tests that expect several found projects
// compare sorted ids.
std::vector<std::string> sorted_ids(const std::vector<LibraryEntry>& entries) {
  auto out = ids(entries);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ScanFolder, FolderWithManifestIsOneEntryEvenAtDepthZero) {
  TempDir dir;
  project(dir.path(), "top");
  project(dir / "sub", "below");
  const auto found = scan(dir.path(), 0);
  ASSERT_EQ(ids(found), std::vector<std::string>{"top"});
  EXPECT_EQ(found[0].dir, dir.path());
  EXPECT_EQ(found[0].manifest, dir / "ludorin.toml");
  EXPECT_EQ(found[0].source, EntrySource::ProjectFolder);
  // Deeper levels are not searched below a project either.
  EXPECT_EQ(ids(scan(dir.path(), 5)), std::vector<std::string>{"top"});
}

// Depth counts levels below the start folder: the manifest in b/c lies two down, so a depth of 1
// ends at b and misses it.
TEST(ScanFolder, DepthLimitsTheSearch) {
  TempDir dir;
  project(dir / "a", "one-down");
  project(dir / "b" / "c", "two-down");
  EXPECT_TRUE(scan(dir.path(), 0).empty());
  EXPECT_EQ(sorted_ids(scan(dir.path(), 1)), std::vector<std::string>{"one-down"});
  EXPECT_EQ(sorted_ids(scan(dir.path(), 2)), (std::vector<std::string>{"one-down", "two-down"}));
}

TEST(ScanFolder, SkippedFolderNames) {
  TempDir dir;
  // Each of these is itself a project one level down, well within the depth of 3, so only its name
  // can keep it out. The leading dot is dropped from the id alone.
  for (const char* skipped : {"target", "node_modules", "dist", "build", ".hidden", ".git"})
    project(dir / skipped, std::string("in-") + (skipped[0] == '.' ? skipped + 1 : skipped));
  EXPECT_TRUE(scan(dir.path(), 3).empty());
  // Apart, since Windows' file names would make them the same folders.
  TempDir capitals;
  // The skipped names match by exact case, so Target is a project like others and Build is
  // searched down to "deep".
  project(capitals / "Target", "capital-target");
  project(capitals / "Build" / "deep", "capital-build");
  EXPECT_EQ(sorted_ids(scan(capitals.path(), 3)), (std::vector<std::string>{"capital-build", "capital-target"}));
}

TEST(ScanFolder, RejectedManifestStopsTheDescent) {
  TempDir dir;
  write_text(dir / "broken" / "ludorin.toml", "name = 'unterminated\n");
  // Within reach at depth 3, so its absence shows that a manifest that fails to load still closes
  // its branch.
  project(dir / "broken" / "inner", "inner");
  project(dir / "fine", "fine");
  EXPECT_EQ(ids(scan(dir.path(), 3)), std::vector<std::string>{"fine"});
}

TEST(ScanFolder, ManifestMustBeAFile) {
  TempDir dir;
  fs::create_directories(dir / "p" / "ludorin.toml");
  project(dir / "p" / "ludorin.toml" / "x", "under-the-folder");
  // "p" holds no manifest file, so its subfolders are searched.
  EXPECT_EQ(ids(scan(dir.path(), 2)), std::vector<std::string>{});
  // The levels are p, ludorin.toml and x: the folder with the manifest's name is walked like any
  // other and uses up one level.
  EXPECT_EQ(ids(scan(dir.path(), 3)), std::vector<std::string>{"under-the-folder"});
}

TEST(ScanFolder, EmptyFolderTextIsTheWorkingFoldersManifestOnly) {
  TempDir dir;
  project(dir.path(), "here");
  project(dir / "sub", "below");
  // The working folder belongs to the whole process, and a failed ASSERT leaves the test at once,
  // so the previous one is restored before anything is checked.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const auto found = scan(fs::path(), 3);
  fs::current_path(previous);
  ASSERT_EQ(ids(found), std::vector<std::string>{"here"});
  // Joining an empty folder with the file name gives the bare name; the entry is not made
  // absolute.
  EXPECT_EQ(found[0].manifest, fs::path("ludorin.toml"));
  EXPECT_EQ(found[0].dir, fs::path());
  // With the top manifest gone, a search that took the empty path for "." would now find sub.
  fs::remove(dir / "ludorin.toml");
  fs::current_path(dir.path());
  const auto none = scan(fs::path(), 3);
  fs::current_path(previous);
  EXPECT_TRUE(none.empty());  // the working folder itself is not listed
}

TEST(ScanFolder, MissingFolderYieldsNothing) {
  TempDir dir;
  EXPECT_TRUE(scan(dir / "nope", 3).empty());
}

TEST(ScanInstallFolder, WorkingFoldersAreSkippedHiddenOnesListed) {
  TempDir dir;
  project(dir / "spiel", "spiel");
  project(dir / "Spiel.old", "old");
  project(dir / "x.staging", "staging");
  project(dir / "y.swap", "swap");
  project(dir / ".old", "dot-old");
  // Listed here, although a search with scan_folder skips names that start with a dot.
  project(dir / ".spiel", "hidden");
  project(dir / "Z.OLD", "upper-old");  // the suffix match is case-sensitive
  project(dir / "nested" / "deeper", "nested");
  // A folder in place of the manifest, a manifest that does not load and a plain file each yield
  // no entry and do not end the scan.
  fs::create_directories(dir / "folder-manifest" / "ludorin.toml");
  write_text(dir / "bad" / "ludorin.toml", "name = 1\n");
  write_text(dir / "a-file", "x");
  std::vector<LibraryEntry> out;
  scan_install_folder(dir.path(), out);
  EXPECT_EQ(sorted_ids(out), (std::vector<std::string>{"hidden", "spiel", "upper-old"}));
  for (const auto& e : out) EXPECT_EQ(e.source, EntrySource::Installed);
}

TEST(ScanInstallFolder, UnlistableFolderIsSkipped) {
  TempDir dir;
  std::vector<LibraryEntry> out;
  scan_install_folder(dir / "missing", out);
  EXPECT_TRUE(out.empty());
}

// The first two bytes decide where they can be read: "MZ" means Windows under any name, and other
// bytes overrule even .exe. The extension decides for batch files, for files that are too short
// and for those that cannot be read.
TEST(IsWindowsProgram, ContentAndNameRules) {
  TempDir dir;
  write_text(dir / "tool.bin", "MZ\x90\x00");
  write_text(dir / "game.exe", "\x7f" "ELF");
  write_text(dir / "one.exe", "M");  // too short: decided by name
  write_text(dir / "one.sh", "M");
  write_text(dir / "mz-text", "MZ");
  write_text(dir / "start.bat", "@echo off\r\n");
  write_text(dir / "Run.CMD", "echo %1\r\n");
  write_text(dir / "notes.cmd.txt", "nur Text");
  // Names not written above, such as setup.EXE or a.b.exe, have no file, so only the last
  // extension counts, in any case. By the rules of std::filesystem, ".exe" and ".." have no
  // extension at all.
  const std::pair<const char*, bool> cases[] = {
      {"tool.bin", true},  {"game.exe", false},    {"one.exe", true},       {"one.sh", false},
      {"mz-text", true},   {"setup.EXE", true},    {"Start.Bat", true},     {"run.sh", false},
      {".exe", false},     {"a.exes", false},      {"noext", false},        {"..", false},
      {"a.b.exe", true},   {"archive.exe.gz", false},
      // Batch files are text: their extension decides, also for a readable file.
      {"start.bat", true}, {"Run.CMD", true},      {"notes.cmd.txt", false},
  };
  for (auto [name, windows] : cases) EXPECT_EQ(is_windows_program(dir / name), windows) << name;
  EXPECT_FALSE(is_windows_program(dir.path()));  // a folder: by name, no extension
}

TEST(ScanLibrary, SourcesDeduplicationAndOrder) {
  TempDir dir;
  const fs::path install = dir / "games";
  project(install / "stern", "stern", "Stern (installiert)");
  project(dir / "projects" / "stern", "stern", "Stern (Projekt)");
  project(dir / "projects" / "nord", "nord", "Nordlicht");
  project(dir / "second" / "nord", "nord", "Nordlicht (zweiter Ordner)");
  write_text(dir / "bin" / "tool.exe", "MZ");
  write_text(dir / "bin" / "run", "#!/bin/sh\n");

  Config config;
  config.install_dir = install;
  config.library_dirs = {dir / "projects", dir / "second", install};  // install reachable twice
  config.scan_depth = 2;
  // The last member makes the entry a game if true and a program if false. "nord" is also the id
  // of a project, and the manual entry must lose to it.
  config.manual_entries = {
      {"nord", "Nord von Hand", dir / "bin" / "run", {}, true},
      {"tool", "Werkzeug", dir / "bin" / "tool.exe", {"--a", "b c"}, false},
      {"script", "Skript", dir / "bin" / "run", {}, true},
      {"bare", "Ohne Ordner", "bare.sh", {}, true},
  };
  const auto library = scan_library(config);
  // The order follows the lower-cased names, not the ids: Nordlicht, Ohne Ordner, Skript, Stern
  // (installiert), Werkzeug. Of the three "nord" entries the one from the first library folder
  // stays.
  ASSERT_EQ(ids(library), (std::vector<std::string>{"nord", "bare", "script", "stern", "tool"}));

  const auto& nord = library[0];
  EXPECT_EQ(nord.name, "Nordlicht");
  EXPECT_EQ(nord.source, EntrySource::ProjectFolder);
  const auto& stern = library[3];
  // The install folder is also a library folder, yet its entry keeps the Installed source and wins
  // over the project of the same id.
  EXPECT_EQ(stern.source, EntrySource::Installed);
  EXPECT_EQ(stern.dir, install / "stern");

  const auto& tool = library[4];
  EXPECT_EQ(tool.source, EntrySource::Manual);
  EXPECT_EQ(tool.kind, EntryKind::Program);
  EXPECT_EQ(tool.dir, dir / "bin");
  EXPECT_FALSE(tool.manifest);
  // A manual entry gets one target, chosen by the program check: tool.exe starts with "MZ" and
  // becomes a Windows target, while "run" starts with "#!" and becomes a Linux one.
  EXPECT_FALSE(tool.linux);
  ASSERT_TRUE(tool.windows);
  EXPECT_EQ(tool.windows->exe, dir / "bin" / "tool.exe");
  EXPECT_EQ(tool.windows->args, (std::vector<std::string>{"--a", "b c"}));

  const auto& script = library[2];
  EXPECT_EQ(script.kind, EntryKind::Game);
  EXPECT_TRUE(script.linux);
  EXPECT_FALSE(script.windows);

  const auto& bare = library[1];
  // A bare file name has no parent path, so the folder stays empty and the exe stays relative.
  EXPECT_EQ(bare.dir, fs::path());
  ASSERT_TRUE(bare.linux);
  EXPECT_EQ(bare.linux->exe, fs::path("bare.sh"));
}

// Ids are compared byte for byte, so "A" and "a " differ from "a". Only the third entry goes, and
// the rest keep their order.
TEST(RemoveDuplicateIds, FirstWinsAndCaseMatters) {
  std::vector<LibraryEntry> entries(4);
  entries[0].id = "a", entries[0].name = "first";
  entries[1].id = "A", entries[1].name = "capital";
  entries[2].id = "a", entries[2].name = "second";
  entries[3].id = "a ", entries[3].name = "space";
  remove_duplicate_ids(entries);
  ASSERT_EQ(ids(entries), (std::vector<std::string>{"a", "A", "a "}));
  EXPECT_EQ(entries[0].name, "first");
}

std::vector<std::string> names_after_sort(std::vector<std::string> names) {
  std::vector<LibraryEntry> entries;
  for (auto& n : names) entries.push_back(LibraryEntry{.id = n, .name = n});
  sort_by_name(entries);
  std::vector<std::string> out;
  // Names come back as they were spelled: the lower-cased form serves for comparing and must not
  // replace them.
  for (auto& e : entries) out.push_back(e.name);
  return out;
}

// "Alpha" and "alpha" compare equal, so whichever was given first stays first; the two inputs try
// both orders.
TEST(SortByName, StableOnEqualLowerCaseNames) {
  EXPECT_EQ(names_after_sort({"beta", "Alpha", "alpha"}), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
  EXPECT_EQ(names_after_sort({"alpha", "beta", "Alpha"}), (std::vector<std::string>{"alpha", "Alpha", "beta"}));
}

TEST(SortByName, UnicodeLowerCaseAndByteOrder) {
  // "Äpfel" lower-cases to "äpfel" (0xC3 0xA4...), which sorts after every
  // ASCII letter; "Zebra" sorts before it. "ab" before "abc".
  EXPECT_EQ(names_after_sort({"Äpfel", "Zebra", "abc", "ab", "Über", "über", "apfel"}),
            (std::vector<std::string>{"ab", "abc", "apfel", "Zebra", "Äpfel", "Über", "über"}));
}

}  // namespace
}  // namespace ludorin

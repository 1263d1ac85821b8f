// Paths past the classic limit of 260 characters through the platform's
// calls, and the manifest that lets the programs use them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dir_walk.h"
#include "platform/durable_file.h"
#include "platform/file_copy.h"
#include "platform/input_file.h"
#include "platform/path_kind.h"
#include "platform/rename_path.h"
#include "platform/windows/long_path.h"
#include "platform/windows/wide_text.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

TEST(LongPaths, ExtendedFormOnlyWhereNeeded) {
  const std::wstring segment(60, L'a');
  const fs::path long_local = L"C:\\" + segment + L"\\" + segment + L"\\" + segment + L"\\" + segment + L"\\x";
  const fs::path long_share = L"\\\\server\\share\\" + segment + L"\\" + segment + L"\\" + segment + L"\\" + segment;
  struct Case {
    fs::path in;
    std::wstring out;
  } cases[] = {
      {L"C:\\Spiele\\demo", L"C:\\Spiele\\demo"},  // short: as it is
      {long_local, L"\\\\?\\" + long_local.native()},
      {fs::path(L"C:/" + segment + L"/" + segment + L"/" + segment + L"/" + segment + L"/y/../x"),
       L"\\\\?\\" + long_local.native()},  // resolved, as the extended form needs
      {long_share, L"\\\\?\\UNC\\server\\share\\" + segment + L"\\" + segment + L"\\" + segment + L"\\" + segment},
      {L"\\\\?\\" + long_local.native(), L"\\\\?\\" + long_local.native()},  // already extended
  };
  for (const Case& c : cases) EXPECT_EQ(extended_path(c.in), c.out) << narrow(c.in.native());
  EXPECT_EQ(extended_path(L"C:\\Spiele\\demo", ExtendedWhen::Always), L"\\\\?\\C:\\Spiele\\demo");
  EXPECT_EQ(extended_path(L"\\\\server\\share\\x", ExtendedWhen::Always), L"\\\\?\\UNC\\server\\share\\x");
}

TEST(LongPaths, FilesAndFoldersPastTheClassicLimit) {
  test::TempDir dir;
  fs::path folder = dir.path();
  while (folder.native().size() < 300) folder /= std::wstring(40, L'o');
  // The standard library's own calls are not used for the way down.
  fs::path made = dir.path();
  for (auto it = std::next(folder.begin(), std::distance(dir.path().begin(), dir.path().end())); it != folder.end();
       ++it) {
    made /= *it;
    ASSERT_TRUE(::CreateDirectoryW(extended_path(made).c_str(), nullptr)) << ::GetLastError();
  }
  ASSERT_TRUE(write_file_synced(folder / "a.txt", "Inhalt"));
  std::error_code ec;
  rename_path(folder / "a.txt", folder / "b.txt", ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(copy_file_fast(folder / "b.txt", folder / "c.txt"));
  ASSERT_TRUE(InputFile::open(folder / "c.txt"));
  auto listed = DirHandle::open(folder);
  ASSERT_TRUE(listed) << listed.error().text();
  auto entries = listed->entries();
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 2u);
  EXPECT_EQ(path_kind(folder / "b.txt"), PathKind::File);
  // The short form a new process is started with names the same folder.
  const auto short_form = short_path(folder);
  ASSERT_TRUE(short_form);
  EXPECT_LT(short_form->size(), kClassicPathMax);
  EXPECT_NE(::GetFileAttributesW((*short_form + L"\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // The removal takes the long folder and nothing else.
  const fs::path top = dir.path() / std::wstring(40, L'o');
  test::write_text(dir.path() / "bleibt.txt", "x");
  const Status removed = remove_tree(top);
  ASSERT_TRUE(removed) << removed.error().text();
  EXPECT_EQ(path_kind(top), PathKind::Missing);
  EXPECT_EQ(path_kind(dir.path() / "bleibt.txt"), PathKind::File);
}

// Each program says in its manifest that it takes long paths.
TEST(LongPaths, ProgramsCarryTheLongPathManifest) {
  for (const char* name : {"ludorin.exe", "ludorin-tool.exe", "ludorin-watch.exe"}) {
    const fs::path program = fs::path(LUDORIN_BINARY_DIR) / name;
    HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << name;
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << name;
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    const std::string manifest(data, ::SizeofResource(module, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"),
              std::string::npos)
        << name;
    ::FreeLibrary(module);
  }
}

}  // namespace
}  // namespace ludorin::platform

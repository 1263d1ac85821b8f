/*
 * Checks how the lookup of a known Windows folder turns the system's answer into an optional path.
 * The lookup takes the system call as a parameter, so the first test runs it with fakes that fail,
 * give an empty path or give a real one. The second test uses the real system and ties the data
 * directory to the folder found.
 */
#include "platform/windows/known_folder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/paths.h"
#include "platform/user_folders.h"

namespace ludorin::platform {
namespace {

// Fakes of SHGetKnownFolderPath: each hands back a buffer from the task
// allocator, as the real call may do even when it fails.
PWSTR task_copy(const wchar_t* text) {
  // The allocator counts bytes, so the length plus the closing zero is multiplied by the character
  // size. Even an empty text thus gets a buffer of its own.
  const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  auto* buffer = static_cast<PWSTR>(::CoTaskMemAlloc(bytes));
  std::memcpy(buffer, text, bytes);
  return buffer;
}
HRESULT WINAPI fails(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR* out) {
  *out = task_copy(L"");
  // Failure together with a buffer: the result code must decide, not the pointer.
  return E_FAIL;
}
HRESULT WINAPI fails_without_buffer(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR* out) {
  *out = nullptr;
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
HRESULT WINAPI empty(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR* out) {
  *out = task_copy(L"");
  // Success with an empty path must still give no folder, or names appended to it would become
  // relative paths.
  return S_OK;
}
HRESULT WINAPI roaming(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR* out) {
  *out = task_copy(L"C:\\Users\\Jürgen\\AppData\\Roaming");
  return S_OK;
}

TEST(KnownFolder, FailureAndEmptyPathGiveNone) {
  const struct {
    const char* name;
    KnownFolderQuery query;
    std::optional<std::filesystem::path> expected;
  } cases[] = {
      {"fails", fails, std::nullopt},
      {"fails without a buffer", fails_without_buffer, std::nullopt},
      {"empty", empty, std::nullopt},
      {"roaming", roaming, std::filesystem::path(L"C:\\Users\\Jürgen\\AppData\\Roaming")},
  };
  for (const auto& c : cases) EXPECT_EQ(known_folder(FOLDERID_RoamingAppData, c.query), c.expected) << c.name;
}

// The real folder, and the data directory inside it.
TEST(KnownFolder, DataDirectoryIsLudorinInTheRoamingFolder) {
  const auto folder = user_data_folder();
  ASSERT_TRUE(folder);
  EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->u8string().size();
  EXPECT_EQ(data_dir(), *folder / "ludorin");
}

}  // namespace
}  // namespace ludorin::platform

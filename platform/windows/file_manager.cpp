#include "platform/file_manager.h"

#include <windows.h>

#include <string>

#include "platform/utf8_path.h"

namespace ludorin::platform {

ProcessRequest show_folder_request(const std::filesystem::path& folder) {
  // The process start searches no path, so explorer is named where Windows
  // keeps it; the Windows folder always fits in MAX_PATH.
  wchar_t windows[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  const std::filesystem::path explorer = length > 0 && length < MAX_PATH
                                             ? std::filesystem::path(std::wstring(windows, length)) / L"explorer.exe"
                                             : std::filesystem::path(L"explorer.exe");
  // Explorer reads "/" as the start of an option.
  return {explorer, {utf8_text(std::filesystem::path(folder).make_preferred())}, {}, {}};
}

}  // namespace ludorin::platform

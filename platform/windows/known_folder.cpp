/*
 * Asks the shell for a known folder and returns it as a path.
 */
#include "platform/windows/known_folder.h"

#include <objbase.h>

namespace ludorin::platform {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id, KnownFolderQuery query) {
  PWSTR buffer = nullptr;
  const HRESULT result = query(id, 0, nullptr, &buffer);
  std::optional<std::filesystem::path> folder;
  // The path copies the text, so it is built before the buffer is freed.
  if (SUCCEEDED(result) && buffer != nullptr && buffer[0] != L'\0') folder = std::filesystem::path(buffer);
  ::CoTaskMemFree(buffer);
  return folder;
}

}  // namespace ludorin::platform

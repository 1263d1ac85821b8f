#pragma once
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>

namespace ludorin::platform {

// The signature of SHGetKnownFolderPath, so that tests can hand in a query
// that fails.
using KnownFolderQuery = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);

// The folder `id` names for the current user (no flags, no token); nullopt
// when the query fails or gives an empty path. The buffer the query hands
// back is freed in every case: the call may fill it even when it fails.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id, KnownFolderQuery query = &SHGetKnownFolderPath);

}  // namespace ludorin::platform

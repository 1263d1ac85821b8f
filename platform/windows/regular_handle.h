#pragma once
// Opening files whose content someone else controls: only a file on a disk
// is read, never a folder, a device or a pipe.

#include <windows.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/windows/unique_handle.h"

namespace ludorin::platform {

// Every kind of sharing, so that others may still rename and delete the
// file while it is open, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Succeeds for an open disk file; otherwise says what the handle is.
Status check_regular(HANDLE file);

// Opens `path` with `access` and refuses anything but a regular file. With
// `follow_links` false, a link at the name itself (a reparse point that
// stands for another name) is opened as what it is and refused too.
Result<UniqueWinHandle> open_regular(const std::filesystem::path& path, DWORD access = GENERIC_READ,
                                     bool follow_links = true, DWORD disposition = OPEN_EXISTING);

}  // namespace ludorin::platform

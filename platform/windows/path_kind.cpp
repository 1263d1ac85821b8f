/*
 * Tells what stands at a path and deletes whole trees, seeing a link as itself and not as its
 * target. path_kind and remove_tree both look the entry up with listed and classify it with
 * entry_kind; remove_tree then passes it to remove_entry, which works depth first. A missing entry
 * is an ordinary answer for path_kind and success for remove_tree.
 */
#include "platform/path_kind.h"

#include <windows.h>

#include <memory>

#include "platform/utf8_path.h"
#include "platform/windows/dir_entry_kind.h"
#include "platform/windows/system_error.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

namespace {

// unique_ptr skips only null, and INVALID_HANDLE_VALUE is not null, so a failed search must be
// ruled out before a pointer with this deleter is made.
struct FindClose {
  void operator()(HANDLE h) const { ::FindClose(h); }
};

PathKind kind_of(DirEntry::Kind kind) {
  switch (kind) {
    case DirEntry::Kind::Dir: return PathKind::Dir;
    case DirEntry::Kind::File: return PathKind::File;
    case DirEntry::Kind::Link: return PathKind::Link;
    default: return PathKind::Other;
  }
}

bool is_missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The entry as its folder lists it; `code` says why there is none.
bool listed(const std::filesystem::path& path, WIN32_FIND_DATAW& found, DWORD& code) {
  // This reads the parent folder's listing: a link yields its own attributes, with its reparse tag
  // in dwReserved0.
  const HANDLE search = ::FindFirstFileExW(extended_path(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    code = ::GetLastError();
    return false;
  }
  ::FindClose(search);
  return true;
}

// Must directly follow the failed call. The error code is read before the text is built, as that
// could overwrite it.
Status fail_at(const std::filesystem::path& path) {
  const DWORD code = ::GetLastError();
  return fail(utf8_text(path) + ": " + system_error_text(code));
}

// Empties a folder before removing it, since RemoveDirectoryW takes only empty ones. The first
// failure ends the walk, and what was deleted by then stays deleted.
Status remove_entry(const std::filesystem::path& path, DWORD attributes, DirEntry::Kind kind) {
  // A read-only file cannot be deleted until the mark is gone.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ::SetFileAttributesW(extended_path(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (kind == DirEntry::Kind::Dir) {
    const std::filesystem::path pattern = path / L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE raw = ::FindFirstFileExW(extended_path(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                          FIND_FIRST_EX_LARGE_FETCH);
    if (raw == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_NOT_FOUND) return fail_at(path);
    if (raw != INVALID_HANDLE_VALUE) {
      // Ends with this block, so the search is closed before RemoveDirectoryW runs below; an open
      // search handle would keep the folder in place.
      const std::unique_ptr<void, FindClose> search(raw);
      do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        const std::filesystem::path child = path / std::wstring(name);
        // The listing already carries the child's attributes and tag, so it needs no lookup of its
        // own.
        if (auto removed = remove_entry(child, found.dwFileAttributes, entry_kind(found.dwFileAttributes, found.dwReserved0));
            !removed)
          return removed;
      } while (::FindNextFileW(search.get(), &found));
    }
  }
  // A link to a folder is itself a folder entry: removed as one, never
  // entered.
  const bool folder_entry = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const BOOL removed = folder_entry ? ::RemoveDirectoryW(extended_path(path).c_str()) : ::DeleteFileW(extended_path(path).c_str());
  // An entry that vanished in the meantime counts as removed.
  if (!removed && !is_missing(::GetLastError())) return fail_at(path);
  return {};
}

}  // namespace

Result<PathKind> path_kind(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found{};
  DWORD code = 0;
  if (!listed(path, found, code)) {
    if (is_missing(code)) return PathKind::Missing;
    return fail(system_error_text(code));
  }
  return kind_of(entry_kind(found.dwFileAttributes, found.dwReserved0));
}

Status remove_tree(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found{};
  DWORD code = 0;
  if (!listed(path, found, code)) {
    if (is_missing(code)) return {};
    return fail(utf8_text(path) + ": " + system_error_text(code));
  }
  return remove_entry(path, found.dwFileAttributes, entry_kind(found.dwFileAttributes, found.dwReserved0));
}

}  // namespace ludorin::platform

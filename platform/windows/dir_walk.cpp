/*
 * Opens, lists and reads folders by path. The DirHandles made here carry no system handle, just an
 * absolute path from which children, listings and files are looked up again. Listing and
 * open_child both classify what they find with entry_kind, so an entry listed as a Link is also
 * refused when it is opened as a child. DirHandle::open, in contrast, follows links.
 */
#include "platform/dir_walk.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/regular_file.h"
#include "platform/windows/dir_entry_kind.h"
#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

namespace {

// `relative` is UTF-8 with "/" between names.
std::filesystem::path below(const std::filesystem::path& folder, std::string_view relative) {
  std::wstring wide = widen(relative);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return folder / wide;
}

struct FindClose {
  void operator()(HANDLE h) const { ::FindClose(h); }
};

}  // namespace

DirEntry::Kind entry_kind(unsigned long attributes, unsigned long reparse_tag) {
  // This test comes first because a link to a folder also has the directory attribute: a junction
  // with attributes 0x410 is a Link. A reparse point with a tag that is no name surrogate falls
  // through and is judged by its other attributes.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (reparse_tag == 0 || IsReparseTagNameSurrogate(reparse_tag)))
    return DirEntry::Kind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return DirEntry::Kind::Dir;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return DirEntry::Kind::Other;
  return DirEntry::Kind::File;
}

Result<DirHandle> DirHandle::open(const std::filesystem::path& path) {
  std::error_code ec;
  // Made absolute so that a later change of the current directory cannot make the stored path mean
  // another folder.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return fail(os_error_text(ec));
  // Links are followed here; backup semantics let a folder be opened.
  UniqueWinHandle folder(::CreateFileW(extended_path(absolute).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return fail_last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(folder.get(), &info)) return fail_last_error();
  // CreateFileW with these flags opens plain files as well, so the attributes have to decide.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return fail(system_error_text(ERROR_DIRECTORY));
  // The system handle served the check alone and is closed on return.
  return DirHandle(kNoHandle, absolute);
}

Result<DirHandle> DirHandle::open_child(std::string_view name) const {
  // One name, and no pattern: the lookup below would expand one.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:*?") != std::string_view::npos)
    return fail(system_error_text(ERROR_INVALID_NAME));
  const std::filesystem::path child = path_ / widen(name);
  // The entry as the listing sees it, not what a link there points to.
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(extended_path(child).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return fail_last_error();
  ::FindClose(search);
  switch (entry_kind(found.dwFileAttributes, found.dwReserved0)) {
    case DirEntry::Kind::Dir: return DirHandle(kNoHandle, child);
    case DirEntry::Kind::Link: return fail(system_error_text(ERROR_CANT_ACCESS_FILE));
    default: return fail(system_error_text(ERROR_DIRECTORY));
  }
}

Result<std::vector<DirEntry>> DirHandle::entries() const {
  WIN32_FIND_DATAW found{};
  const std::filesystem::path pattern = path_ / L"*";
  const HANDLE raw = ::FindFirstFileExW(extended_path(pattern).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                        FIND_FIRST_EX_LARGE_FETCH);
  std::vector<DirEntry> out;
  if (raw == INVALID_HANDLE_VALUE) {
    // A drive's root lists no "." and "..", so an empty one finds nothing.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return out;
    return fail_last_error();
  }
  // Owns the search from here on, so the early return and an exception from the vector close it
  // too.
  const std::unique_ptr<void, FindClose> search(raw);
  // FindFirstFileExW has already filled in the first entry, so it is handled before FindNextFileW
  // asks for another.
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    out.push_back({narrow(name), entry_kind(found.dwFileAttributes, found.dwReserved0)});
  } while (::FindNextFileW(search.get(), &found));
  // FindNextFileW returns false at the end and on errors alike; without this check a listing cut
  // short would pass for a complete one.
  if (::GetLastError() != ERROR_NO_MORE_FILES) return fail_last_error();
  return out;
}

bool DirHandle::leads_to_file(std::string_view relative) const {
  // No access asked for: the answer needs metadata only.
  return open_regular(below(path_, relative), 0).has_value();
}

Result<std::string> DirHandle::read_file_at(std::string_view relative) const {
  // The largest size_t as the limit means that the file is not cut.
  return read_regular_file(below(path_, relative), std::numeric_limits<std::size_t>::max());
}

}  // namespace ludorin::platform

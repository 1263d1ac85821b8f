/*
 * Opens files and reads them into memory, refusing folders, devices, pipes and, on request, links.
 * read_regular_file goes through open_regular, which opens first, then inspects the open handle
 * and ends in check_regular. As the checks look at the handle and not at the path, the file
 * checked is the file read, even if the name is given to another one meanwhile.
 */
#include "platform/regular_file.h"

#include <algorithm>

#include "platform/windows/dir_entry_kind.h"
#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

Status check_regular(HANDLE file) {
  switch (::GetFileType(file)) {
    case FILE_TYPE_DISK: break;
    case FILE_TYPE_CHAR: return fail(std::string("not a regular file (character device)"));
    case FILE_TYPE_PIPE: return fail(std::string("not a regular file (pipe)"));
    default: return fail(std::string("not a regular file"));
  }
  // A folder's handle counts as FILE_TYPE_DISK as well, so only the attributes tell it apart.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return fail_last_error();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(std::string("not a regular file (folder)"));
  return {};
}

Result<UniqueWinHandle> open_regular(const std::filesystem::path& path, DWORD access, bool follow_links,
                                     DWORD disposition) {
  // Backup semantics open a folder too, so that it is named as one below
  // instead of failing as "access denied".
  const DWORD link_flag = follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  UniqueWinHandle file(::CreateFileW(extended_path(path).c_str(), access, kShareAll, nullptr, disposition,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | link_flag, nullptr));
  if (!file.valid()) return fail_last_error();
  // This has to be asked separately: a link to a file, opened as itself, is a disk object without
  // the folder attribute and would pass check_regular.
  if (!follow_links) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag)) return fail_last_error();
    if (entry_kind(tag.FileAttributes, tag.ReparseTag) == DirEntry::Kind::Link)
      return fail(std::string("not a regular file (link)"));
  }
  if (auto ok = check_regular(file.get()); !ok) return fail(ok.error());
  return file;
}

// Reaching `limit` is no error: a longer file comes back cut, so a result of exactly `limit` bytes
// may be a whole file or just its start.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  auto file = open_regular(path);
  if (!file) return fail(file.error());
  std::string bytes;
  LARGE_INTEGER size{};
  // The size is only a hint (the file may change while it is read), so it
  // never reserves more than the limit.
  if (::GetFileSizeEx(file->get(), &size) && size.QuadPart > 0)
    bytes.reserve(std::min(static_cast<std::size_t>(size.QuadPart), limit));
  char buffer[65536];
  while (bytes.size() < limit) {
    DWORD n = 0;
    // With a limit of 100000 the first read asks for 65536 bytes, and after a full one the next
    // asks for 34464.
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
    if (!::ReadFile(file->get(), buffer, want, &n, nullptr)) return fail_last_error();
    // A successful read of zero bytes marks the end of the file.
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace ludorin::platform

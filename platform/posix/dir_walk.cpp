/*
 * Opens folders as descriptors and looks names up relative to them, so a walk can step from a
 * folder to its child without going through the full path again. The handles are made with O_PATH,
 * which serves for lookups but not for reading, so a listing opens a second descriptor on the same
 * folder. Each listed entry gets its kind from entry_kind, which asks the file system only when
 * the listing gives no type.
 */
#include "platform/dir_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/posix/dir_entry_kind.h"
#include "platform/posix/regular_file_at.h"

namespace ludorin::platform {

namespace {

// O_PATH: a handle that is only looked through needs no read permission,
// as a full path through the same folder would not.
constexpr int kHandleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

Result<DirHandle> fail_errno() { return fail(os_error_text(errno)); }

}  // namespace

DirEntry::Kind entry_kind(int dir_fd, const char* name, unsigned char d_type) {
  switch (d_type) {
    case DT_DIR: return DirEntry::Kind::Dir;
    case DT_REG: return DirEntry::Kind::File;
    case DT_LNK: return DirEntry::Kind::Link;
    case DT_UNKNOWN: break;
    default: return DirEntry::Kind::Other;
  }
  struct stat st;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DirEntry::Kind::Other;
  if (S_ISDIR(st.st_mode)) return DirEntry::Kind::Dir;
  if (S_ISREG(st.st_mode)) return DirEntry::Kind::File;
  if (S_ISLNK(st.st_mode)) return DirEntry::Kind::Link;
  return DirEntry::Kind::Other;
}

Result<DirHandle> DirHandle::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), kHandleFlags);
  if (fd < 0) return fail_errno();
  return DirHandle(fd, {});
}

Result<DirHandle> DirHandle::open_child(std::string_view name) const {
  // Together with O_DIRECTORY, O_NOFOLLOW makes the open fail when the last part of the name is a
  // symbolic link, even one to a folder.
  const int fd = ::openat(static_cast<int>(handle_.get()), std::string(name).c_str(), kHandleFlags | O_NOFOLLOW);
  if (fd < 0) return fail_errno();
  return DirHandle(fd, {});
}

Result<std::vector<DirEntry>> DirHandle::entries() const {
  // A path handle cannot be read; the listing needs a handle of its own.
  const int fd = ::openat(static_cast<int>(handle_.get()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    ::close(fd);
    return fail(os_error_text(err));
  }
  std::vector<DirEntry> out;
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // must be zero before each call.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      out.push_back({e->d_name, entry_kind(fd, e->d_name, e->d_type)});
    // The lookup in entry_kind may have left an errno behind, for example ENOENT for an entry just
    // deleted, which would pass for a failed listing.
    errno = 0;
  }
  const int err = errno;
  ::closedir(dir);
  if (err != 0) return fail(os_error_text(err));
  return out;
}

// Links are followed, so a link to a regular file counts; a failed lookup gives false.
bool DirHandle::leads_to_file(std::string_view relative) const {
  struct stat st;
  return ::fstatat(static_cast<int>(handle_.get()), std::string(relative).c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

Result<std::string> DirHandle::read_file_at(std::string_view relative) const {
  return read_regular_file_at(static_cast<int>(handle_.get()), std::string(relative).c_str(),
                              std::numeric_limits<std::size_t>::max());
}

}  // namespace ludorin::platform

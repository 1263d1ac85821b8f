/*
 * Opens regular files for reading, either by a whole path or part by part below a folder. Both
 * ways end in settle_regular, which refuses anything but a regular file and clears O_NONBLOCK
 * again. Reads and seeks then share the position of the one descriptor.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/posix/regular_file_at.h"

namespace ludorin::platform {

Result<InputFile> InputFile::open(const std::filesystem::path& path, Links links) {
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer; the check
  // on the open descriptor then refuses it.
  const int no_follow = links == Links::Refuse ? O_NOFOLLOW : 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | no_follow);
  if (fd < 0) return fail(os_error_text(errno));
  InputFile file(fd);
  if (auto ok = settle_regular(fd); !ok) return fail(ok.error());
  return file;
}

// For "a/b/c.txt" this opens a, then b inside it, then c.txt, each relative to the one before.
// O_NOFOLLOW on each step refuses a link at any depth, where on a whole path it would cover only
// the last part; the folder itself may be reached through a link.
Result<InputFile> InputFile::open_below(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(os_error_text(errno));
  for (const auto& part : relative.parent_path()) {
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved first, as close may overwrite errno.
    const int err = errno;
    ::close(dir);
    if (next < 0) return fail(os_error_text(err));
    dir = next;
  }
  const int fd = ::openat(dir, relative.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  const int err = errno;
  ::close(dir);
  if (fd < 0) return fail(os_error_text(err));
  InputFile file(fd);
  if (auto ok = settle_regular(fd); !ok) return fail(ok.error());
  return file;
}

unsigned InputFile::permissions() const {
  struct stat st {};
  if (::fstat(static_cast<int>(handle_.get()), &st) != 0) return 0644;
  return st.st_mode & 07777;
}

Status InputFile::seek(std::uint64_t offset) {
  // off_t is signed, so a larger offset would turn negative in the cast below.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return fail(os_error_text(EINVAL));
  if (::lseek(static_cast<int>(handle_.get()), static_cast<off_t>(offset), SEEK_SET) < 0) return fail(os_error_text(errno));
  return {};
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
  while (true) {
    const ssize_t n = ::read(static_cast<int>(handle_.get()), buffer, size);
    // May be less than size; 0 for a nonzero size means the end of the file.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

}  // namespace ludorin::platform

#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ludorin::platform {

Result<std::optional<FileLock>> FileLock::try_lock(const std::filesystem::path& path) { return take(path, false); }

Result<FileLock> FileLock::lock(const std::filesystem::path& path) {
  auto taken = take(path, true);
  if (!taken) return fail(taken.error());
  return std::move(**taken);
}

Result<std::optional<FileLock>> FileLock::take(const std::filesystem::path& path, bool wait) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  // flock belongs to the open file description: a second open in the same
  // process conflicts like another process does.
  while (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::optional<FileLock>();
    return fail(os_error_text(err));
  }
  return std::optional<FileLock>(FileLock(fd));
}

}  // namespace ludorin::platform

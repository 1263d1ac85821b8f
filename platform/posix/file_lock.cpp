#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ludorin::platform {

namespace {

Result<int> open_lock_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  return fd;
}

}  // namespace

Result<FileLock> FileLock::lock(const std::filesystem::path& path) {
  auto fd = open_lock_file(path);
  if (!fd) return fail(fd.error());
  while (::flock(*fd, LOCK_EX) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(*fd);
    return fail(os_error_text(err));
  }
  return FileLock(*fd);
}

Result<std::optional<FileLock>> FileLock::try_lock(const std::filesystem::path& path) {
  auto opened = open_lock_file(path);
  if (!opened) return fail(opened.error());
  const int fd = *opened;
  // flock belongs to the open file description: a second open in the same
  // process conflicts like another process does.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::optional<FileLock>();
    return fail(os_error_text(err));
  }
  return std::optional<FileLock>(FileLock(fd));
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace ludorin::platform

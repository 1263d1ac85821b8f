#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/regular_file_at.h"
#include "platform/posix/unique_fd.h"

namespace ludorin::platform {

Status check_regular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return fail(os_error_text(EISDIR));
  if (S_ISFIFO(mode)) return fail(std::string("not a regular file (fifo)"));
  if (S_ISCHR(mode)) return fail(std::string("not a regular file (character device)"));
  if (S_ISBLK(mode)) return fail(std::string("not a regular file (block device)"));
  if (S_ISSOCK(mode)) return fail(std::string("not a regular file (socket)"));
  return fail(std::string("not a regular file"));
}

Status settle_regular(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(os_error_text(errno));
  if (auto ok = check_regular(st.st_mode); !ok) return ok;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(os_error_text(errno));
  return {};
}

Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  return read_regular_file_at(AT_FDCWD, path.c_str(), limit);
}

Result<std::string> read_regular_file_at(int dir_fd, const char* relative, std::size_t limit) {
  // Checked before opening, since opening a device can already have
  // effects, and again on the open descriptor, since the name may have been
  // replaced in between. O_NONBLOCK keeps that open from waiting for a
  // FIFO's writer.
  struct stat st {};
  if (::fstatat(dir_fd, relative, &st, 0) != 0) return fail(os_error_text(errno));
  if (auto ok = check_regular(st.st_mode); !ok) return fail(ok.error());
  const UniqueFd fd(::openat(dir_fd, relative, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return fail(os_error_text(errno));
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  if (auto ok = check_regular(st.st_mode); !ok) return fail(ok.error());

  std::string bytes;
  // The size is only a hint (the file may change while it is read), so it
  // never reserves more than the limit.
  if (st.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
  char buffer[65536];
  while (bytes.size() < limit) {
    const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace ludorin::platform

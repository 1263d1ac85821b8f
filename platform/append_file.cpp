/*
 * Appends bytes to a file through one descriptor that each object owns alone; -1 marks an object
 * moved from or already closed, on which write and sync_and_close report EBADF.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ludorin::platform {

Result<AppendFile> AppendFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  return AppendFile(fd);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status AppendFile::write(std::string_view bytes) {
  if (fd_ < 0) return fail(os_error_text(EBADF));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // The system may take fewer bytes than offered: if 4 of 10 are taken, the next turn offers the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void AppendFile::start_writeback() {
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

Status AppendFile::sync_and_close() {
  if (fd_ < 0) return fail(os_error_text(EBADF));
  // Given up before closing, so the destructor cannot close a number that another open may have
  // reused.
  const int fd = std::exchange(fd_, -1);
  // Kept because close may overwrite errno; a sync error is reported ahead of a close error.
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && synced == 0) return fail(os_error_text(errno));
  if (synced != 0) return fail(os_error_text(synced));
  return {};
}

}  // namespace ludorin::platform

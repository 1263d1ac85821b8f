/*
 * Creates files only under free names and owns the descriptor until sync_and_close or the
 * destructor closes it. Both ways of creating rely on O_EXCL, which makes the check and the
 * creation one step. Moving from an object or closing it leaves -1 behind, and write and
 * sync_and_close then fail with EBADF.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace ludorin::platform {

Result<NewFile> NewFile::create(const std::filesystem::path& path, unsigned mode) {
  // O_EXCL also refuses a dangling link at the name instead of creating its
  // target somewhere else.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return fail(os_error_text(errno));
  return NewFile(fd, path);
}

Result<NewFile> NewFile::create_unique(const std::filesystem::path& folder, std::string_view prefix,
                                       unsigned mode) {
  // With prefix "part" and part0 and part1 taken, this creates part2; another process cannot win
  // the same name in between.
  for (unsigned n = 0; n < 100000; ++n) {
    const std::filesystem::path path = folder / (std::string(prefix) + std::to_string(n));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) return NewFile(fd, path);
    // Only a taken name is worth another number; a missing folder, say, would fail alike for each
    // one.
    if (errno != EEXIST) return fail(os_error_text(errno));
  }
  return fail(os_error_text(EEXIST));
}

NewFile::NewFile(NewFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status NewFile::write(std::string_view bytes) {
  if (fd_ < 0) return fail(os_error_text(EBADF));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status NewFile::sync_and_close() {
  if (fd_ < 0) return fail(os_error_text(EBADF));
  const int fd = std::exchange(fd_, -1);
  // close runs even after a failed fsync, so the descriptor is not leaked, and the first error is
  // the one returned.
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && synced == 0) return fail(os_error_text(errno));
  if (synced != 0) return fail(os_error_text(synced));
  return {};
}

}  // namespace ludorin::platform

/*
 * Writes a whole buffer to a descriptor, and flushes a file to disk before closing it.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace ludorin::platform {

Status write_all(NativeHandle file, std::string_view bytes) {
  const int fd = static_cast<int>(file);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // write() may take only a part: if 4 of 10 bytes went out, the next round sends the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Status sync_and_close(NativeHandle file) {
  const int fd = static_cast<int>(file);
  // Kept aside because close() must run even after a failed fsync() and may overwrite errno.
  const int synced = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 && synced == 0) return fail(os_error_text(errno));
  if (synced != 0) return fail(os_error_text(synced));
  return {};
}

}  // namespace ludorin::platform

#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/regular_file_at.h"
#include "platform/write_all.h"

namespace ludorin::platform {

Result<AppendFile> AppendFile::open(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO without a reader fails at once instead of blocking
  // the open; it is cleared again for the writes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  AppendFile file(fd);
  if (auto ok = settle_regular(fd); !ok) return fail(ok.error());
  return file;
}

Status AppendFile::write(std::string_view bytes) {
  if (!handle_.valid()) return fail(os_error_text(EBADF));
  return write_all(handle_.get(), bytes);
}

void AppendFile::start_writeback() {
  if (handle_.valid()) ::sync_file_range(static_cast<int>(handle_.get()), 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace ludorin::platform

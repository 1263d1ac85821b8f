#include "platform/flush_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_fd.h"

namespace ludorin::platform {

namespace {

Status flush_fd(int fd, bool data_only) {
  const int result = data_only ? ::fdatasync(fd) : ::fsync(fd);
  // Some file systems cannot flush a folder; their names are as durable as
  // they get.
  if (result != 0 && !(errno == EINVAL && !data_only)) return fail(os_error_text(errno));
  return {};
}

}  // namespace

Status flush_file_data(const std::filesystem::path& file) {
  // O_NONBLOCK: a FIFO planted there is not waited for.
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (fd.get() < 0) return fail(os_error_text(errno));
  return flush_fd(fd.get(), true);
}

void start_file_writeback(const std::filesystem::path& file) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (fd.get() >= 0) ::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

Status flush_folder_entries(const std::filesystem::path& folder) {
  // A configured folder may well be a link to the real one.
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return fail(os_error_text(errno));
  return flush_fd(fd.get(), false);
}

}  // namespace ludorin::platform

/*
 * Creates files that must not exist yet, under a given name or a numbered one, and writes to them
 * until sync_and_close gives the descriptor away.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/write_all.h"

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
  // With the prefix "part" this tries part0, part1 and so on up to part99999. O_EXCL makes the
  // test and the creation one step, so two processes cannot get the same name.
  for (unsigned n = 0; n < 100000; ++n) {
    const std::filesystem::path path = folder / (std::string(prefix) + std::to_string(n));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) return NewFile(fd, path);
    // Only a taken name is worth another number; other errors end the search.
    if (errno != EEXIST) return fail(os_error_text(errno));
  }
  return fail(os_error_text(EEXIST));
}

Status NewFile::write(std::string_view bytes) {
  if (!handle_.valid()) return fail(os_error_text(EBADF));
  return write_all(handle_.get(), bytes);
}

Status NewFile::sync_and_close() {
  if (!handle_.valid()) return fail(os_error_text(EBADF));
  // The qualifier picks the free function; the bare name would find this member.
  return platform::sync_and_close(handle_.release());
}

}  // namespace ludorin::platform

#include "platform/file_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/posix/regular_file_at.h"
#include "platform/posix/unique_fd.h"
#include "platform/write_all.h"

namespace ludorin::platform {

namespace {

tl::unexpected<Error> fail_errno(int err) { return fail(os_error_text(err)); }

// Nothing at `path` afterwards; a missing entry is fine.
Status clear_place(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail_errno(errno);
  return {};
}

// The errors by which the kernel says "not here", as opposed to a failure of
// the copy itself: the caller then tries the next, plainer way.
bool unsupported(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTTY ||
         err == EBADF || err == EPERM;
}

// The kernel's copy, without the data passing through this process.
// Returns false when the kernel cannot do it here and nothing was copied;
// some file systems say so by copying nothing from a file that has bytes.
Result<bool> copy_in_kernel(int src, int dst, bool has_bytes) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  bool copied_any = false;
  for (;;) {
    const ssize_t n = ::copy_file_range(src, nullptr, dst, nullptr, kChunk, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) return copied_any || !has_bytes;
    if (errno == EINTR) continue;
    if (!copied_any && unsupported(errno)) return false;
    return fail_errno(errno);
  }
}

Status copy_through_buffer(int src, int dst) {
  constexpr std::size_t kBuffer = 256 * 1024;
  const auto buffer = std::make_unique<char[]>(kBuffer);
  for (;;) {
    const ssize_t n = ::read(src, buffer.get(), kBuffer);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    if (auto written = write_all(dst, std::string_view(buffer.get(), static_cast<std::size_t>(n))); !written)
      return written;
  }
}

Status copy_content(int src, int dst, bool has_bytes) {
  if (::ioctl(dst, FICLONE, src) == 0) return {};
  auto in_kernel = copy_in_kernel(src, dst, has_bytes);
  if (!in_kernel) return fail(in_kernel.error());
  if (*in_kernel) return {};
  return copy_through_buffer(src, dst);
}

}  // namespace

Status copy_file_fast(const std::filesystem::path& from, const std::filesystem::path& to) {
  // O_NONBLOCK: a FIFO planted at `from` is refused below instead of
  // waiting for a writer.
  const UniqueFd src(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (src.get() < 0) return fail_errno(errno);
  struct stat st {};
  if (::fstat(src.get(), &st) != 0) return fail_errno(errno);
  if (auto regular = check_regular(st.st_mode); !regular) return regular;

  // A fresh file, never the old one truncated: that may be a hard link
  // whose other name must keep its content.
  if (auto cleared = clear_place(to); !cleared) return cleared;
  const mode_t mode = st.st_mode & 0777;
  const int raw = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (raw < 0) return fail_errno(errno);
  Status copied = [&]() -> Status {
    const UniqueFd dst(raw);
    // The umask must not take the executable bit off a program.
    if (::fchmod(dst.get(), mode) != 0) return fail_errno(errno);
    if (auto content = copy_content(src.get(), dst.get(), st.st_size > 0); !content) return content;
    return {};
  }();
  if (!copied) ::unlink(to.c_str());
  return copied;
}

Result<Placed> link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (auto cleared = clear_place(to); !cleared) return fail(cleared.error());
  struct stat st {};
  // AT_SYMLINK_FOLLOW: a link to the file the name leads to, never a second
  // name for a symbolic link.
  if (::stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return Placed::Linked;
  if (auto copied = copy_file_fast(from, to); !copied) return fail(copied.error());
  return Placed::Copied;
}

Status make_executable(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(os_error_text(errno));
  const mode_t read_bits = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  const mode_t mode = (st.st_mode & 07777) | (read_bits >> 2);
  if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) return fail(os_error_text(errno));
  return {};
}

}  // namespace ludorin::platform

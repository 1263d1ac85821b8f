/*
 * Tells what stands at a path without following a link there, and removes whole trees.
 */
#include "platform/path_kind.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/utf8_path.h"

namespace ludorin::platform {

Result<PathKind> path_kind(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // Only ENOENT counts as missing; a path that runs through a plain file gives ENOTDIR, an
    // error.
    if (errno == ENOENT) return PathKind::Missing;
    return fail(os_error_text(errno));
  }
  if (S_ISLNK(st.st_mode)) return PathKind::Link;
  if (S_ISDIR(st.st_mode)) return PathKind::Dir;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

Status remove_tree(const std::filesystem::path& path) {
  // libstdc++ walks with lstat and unlinks links: nothing is followed.
  std::error_code ec;
  // A path that does not exist is no error here.
  std::filesystem::remove_all(path, ec);
  if (ec) return fail(utf8_text(path) + ": " + os_error_text(ec));
  return {};
}

}  // namespace ludorin::platform

/*
 * Reads a whole file into memory and turns a failure into an error text.
 */
#include "core/read_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace ludorin {

Result<std::string> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Tested first because some systems open a directory like a file and fail only at the read.
  if (std::filesystem::is_directory(path, ec))
    return fail(os_error_text(EISDIR));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno != 0 ? errno : ENOENT;
    return fail(os_error_text(err));
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(std::string("read failed"));
  return bytes;
}

}  // namespace ludorin

#pragma once
// The descriptor-relative side of regular_file.h, for the folder walk and
// the copies.

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/error.h"

namespace ludorin::platform {

// Succeeds for a regular file's mode; otherwise says what the file is.
Status check_regular(mode_t mode);

// For a descriptor opened with O_NONBLOCK (so that a FIFO could not block
// the open): succeeds when it is a regular file, which it then makes
// blocking again for the reads and writes that follow.
Status settle_regular(int fd);

// read_regular_file for `relative` below the open folder `dir_fd` (or
// AT_FDCWD).
Result<std::string> read_regular_file_at(int dir_fd, const char* relative, std::size_t limit);

}  // namespace ludorin::platform

#pragma once
// Putting whole files into a folder being assembled, as cheaply as the file
// system allows, and making them durable before the folder is published.

#include <filesystem>

#include "platform/error.h"

namespace ludorin::platform {

enum class Placed { Linked, Copied };

// A hard link from `from` at `to` where both lie on one file system, else a
// copy as copy_file_fast makes it. Whatever was at `to` is replaced, never
// written through: `to` may itself be a link to another file.
Result<Placed> link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a regular file (links followed) to `to`, replacing whatever was
// there, with the source's permission bits. A reflink where the file system
// shares blocks, else the kernel's in-place copy, else reads and writes
// (Windows: the system's own copy).
// Errors carry the system's description only.
Status copy_file_fast(const std::filesystem::path& from, const std::filesystem::path& to);

// Lets whoever may read the file also run it (chmod a+x limited to the
// read bits), for a program whose release format carries no file modes.
// Nothing to do on Windows, where running needs no mode of its own.
Status make_executable(const std::filesystem::path& path);

}  // namespace ludorin::platform

#pragma once
// What stands at a name, and taking it away, without ever following a link
// there: for the names the program owns below its data and install folders,
// where whatever someone else planted must not lead it elsewhere.

#include <filesystem>

#include "platform/error.h"

namespace ludorin::platform {

// A link is a link whatever it points to (on Windows: a reparse point that
// stands for another name); Other is a pipe, a device, a socket.
enum class PathKind { Missing, File, Dir, Link, Other };

// Errors carry the system's description only.
Result<PathKind> path_kind(const std::filesystem::path& path);

// Removes a file, a link (the link itself) or a folder with everything in
// it, links met inside removed as links and never followed; nothing there is
// fine. Errors carry the system's description and the path concerned.
Status remove_tree(const std::filesystem::path& path);

}  // namespace ludorin::platform

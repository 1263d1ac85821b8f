#pragma once

namespace ludorin::platform {

// Whether standard output is a terminal (and not a pipe or a file).
bool stdout_is_terminal();

}  // namespace ludorin::platform

/*
 * Asks isatty() about the standard output descriptor; 1 means a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace ludorin::platform {

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

}  // namespace ludorin::platform

#include "platform/terminal.h"

#include <windows.h>

namespace ludorin::platform {

// A console answers GetConsoleMode; a pipe, a file or NUL does not.
bool stdout_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace ludorin::platform

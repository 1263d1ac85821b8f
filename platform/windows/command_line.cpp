/*
 * Rebuilds the program arguments as UTF-8 from the wide command line, with argv as the fallback,
 * and switches console output to UTF-8 while a Utf8Console lives.
 */
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/wide_text.h"

namespace ludorin::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(narrow(wide[i]));
  LocalFree(wide);
  return out;
}

Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP()) {
  // GetConsoleOutputCP() gives 0 on failure; there would be nothing to restore later.
  if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

}  // namespace ludorin::platform

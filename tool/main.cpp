/*
 * Converts the platform's arguments to UTF-8 strings and hands them to run() with the streams and
 * a context; the result becomes the exit status.
 */
#include <iostream>

#include "core/paths.h"
#include "platform/command_line.h"
#include "platform/terminal.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  const ludorin::platform::Utf8Console console;
  std::vector<std::string> args = ludorin::platform::utf8_arguments(argc, argv);
  std::vector<char*> pointers;
  // These point into the strings of args, so args must stay unchanged until run() returns.
  for (auto& a : args) pointers.push_back(a.data());
  const ludorin::tool::ToolContext context{ludorin::data_dir(), &ludorin::system_clock(),
                                           ludorin::platform::stdout_is_terminal()};
  return ludorin::tool::run(static_cast<int>(pointers.size()), pointers.data(), std::cout, std::cerr, context);
}

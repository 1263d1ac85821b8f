#include <iostream>

#include "core/paths.h"
#include "platform/terminal.h"
#include "tool/tool.h"

int main(int argc, char** argv) {
  const ludorin::tool::ToolContext context{ludorin::data_dir(), &ludorin::system_clock(),
                                           ludorin::platform::stdout_is_terminal()};
  return ludorin::tool::run(argc, argv, std::cout, std::cerr, context);
}

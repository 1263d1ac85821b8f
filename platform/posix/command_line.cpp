#include "platform/command_line.h"

namespace ludorin::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

void use_utf8_console() {}

}  // namespace ludorin::platform

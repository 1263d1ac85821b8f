/*
 * Copies the arguments byte for byte, program name included; the console object does nothing.
 */
#include "platform/command_line.h"

namespace ludorin::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace ludorin::platform

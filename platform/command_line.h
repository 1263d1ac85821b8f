#pragma once

#include <string>
#include <vector>

namespace ludorin::platform {

// The program's arguments as UTF-8, its own name first. Windows hands
// main() the arguments in the ANSI code page, so there they are read again
// from the wide command line.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Lets the console show what the program writes as UTF-8 (Windows' console
// otherwise reads it in its own code page); nothing where UTF-8 is the rule.
void use_utf8_console();

}  // namespace ludorin::platform

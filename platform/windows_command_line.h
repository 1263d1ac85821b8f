#pragma once
// The command line of a Windows program is one text that the started
// program splits itself, by the rules of CommandLineToArgvW and the C
// runtime. These build that text so that every argument arrives as it was.
// No system call: the rules are tested on every system.

#include <string>
#include <string_view>
#include <vector>

namespace ludorin::platform {

// One argument: unchanged when it needs no quotes, else in quotes with each
// quote escaped and the backslashes before a quote (and at the end) doubled.
std::string quote_windows_argument(std::string_view argument);

// The program in quotes (its own rule: no escapes, and a file name cannot
// hold a quote) followed by each argument, separated by spaces.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace ludorin::platform

#pragma once
// The command line of a Windows program is one text that the started
// program splits itself, by the rules of CommandLineToArgvW and the C
// runtime. These build that text so that every argument arrives as it was.
// No system call: the rules are tested on every system.

#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace ludorin::platform {

// One argument: unchanged when it needs no quotes, else in quotes with each
// quote escaped and the backslashes before a quote (and at the end) doubled.
std::string quote_windows_argument(std::string_view argument);

// The program in quotes (its own rule: no escapes, and a file name cannot
// hold a quote) followed by each argument, separated by spaces.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

// Whether the system would run the file through cmd.exe: a ".bat" or ".cmd"
// extension in any case, also with the trailing dots and spaces the system
// drops from a name.
bool is_windows_batch_file(std::string_view program);

// cmd.exe reads a batch file's command line by its own rules before the
// script sees it: "&" or "|" would start another command and "%NAME%" would
// expand. This builds the line for cmd.exe that hands the script every
// argument as it was: cmd's options (extensions on for the "%" escape,
// delayed expansion and AutoRun off), the script in quotes, each argument
// quoted whenever it holds anything but letters, digits and a few harmless
// marks, a quote doubled, and every "%" followed by an expansion to nothing
// so that it pairs with no other. A line break in an argument, a quote in
// the script's name or a name ending in a backslash cannot be passed
// safely and is refused.
Result<std::string> windows_batch_command_line(std::string_view script, const std::vector<std::string>& args);

}  // namespace ludorin::platform

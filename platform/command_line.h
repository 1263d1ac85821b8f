#pragma once

#include <string>
#include <vector>

namespace ludorin::platform {

// The program's arguments as UTF-8, its own name first. Windows hands
// main() the arguments in the ANSI code page, so there they are read again
// from the wide command line.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Lets the console show what the program writes as UTF-8 (Windows' console
// otherwise reads it in its own code page) while it lives, and gives the
// console its code page back afterwards, so the shell the user returns to
// reads as before; nothing where UTF-8 is the rule.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned previous_ = 0;  // 0: nothing to give back
};

}  // namespace ludorin::platform

#pragma once
// Changes this process's environment, as the tests need it and the program
// never does.

#include <string>

namespace ludorin::test {

// UTF-8 name and value; nullptr unsets. An empty value stays set and empty.
void set_env(const std::string& name, const char* value);

}  // namespace ludorin::test

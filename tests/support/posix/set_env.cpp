/*
 * Sets a variable, replacing any earlier value, or removes it for nullptr.
 */
#include "support/set_env.h"

#include <cstdlib>

namespace ludorin::test {

void set_env(const std::string& name, const char* value) {
  if (value != nullptr) ::setenv(name.c_str(), value, 1);
  else ::unsetenv(name.c_str());
}

}  // namespace ludorin::test

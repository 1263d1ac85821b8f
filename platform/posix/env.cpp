/*
 * An unset variable gives nullopt, one set to nothing an empty string.
 */
#include "platform/env.h"

#include <cstdlib>

namespace ludorin::platform {

std::optional<std::string> get_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace ludorin::platform

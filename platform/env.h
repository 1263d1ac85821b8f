#pragma once
#include <optional>
#include <string>

namespace ludorin::platform {

// The value of an environment variable, or nullopt when it is not set.
std::optional<std::string> get_env(const char* name);

}  // namespace ludorin::platform

#pragma once
// What the user learns at start about settings or statistics that could not
// be used: the program then runs on defaults, and the file is kept aside at
// the first save.

#include <optional>
#include <string>

#include "platform/error.h"

namespace ludorin {

std::string unreadable_config_text(const Error& problem);
std::string unreadable_state_text(const Error& problem);

// One notice for both files: only one notice shows at a time.
std::optional<std::string> startup_notice(const std::optional<Error>& config_problem,
                                          const std::optional<Error>& state_problem);

}  // namespace ludorin

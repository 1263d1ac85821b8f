#pragma once
// Windows' own description of a failure, in the form os_error_text gives on
// Linux: "{text} (os error {code})".

#include <string>

#include "platform/error.h"

namespace ludorin::platform {

std::string system_error_text(unsigned long code);
// The calling thread's last error.
std::string last_error_text();
tl::unexpected<Error> fail_last_error();

}  // namespace ludorin::platform

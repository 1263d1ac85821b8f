#pragma once
// The classes of system failure a user meets most (a missing file, a refused
// access, a full disk) are said in German before the system's own text,
// which on Linux is English.

#include <string>
#include <string_view>

namespace ludorin::platform {

enum class OsErrorClass { Other, NotFound, AccessDenied, DiskFull };

// An errno value's class (the C library's values, on Windows too).
OsErrorClass errno_class(int value);

// "{class} ({system text}, os error {code})", or "{system text} (os error
// {code})" for other failures.
std::string worded_os_error(OsErrorClass kind, std::string_view system_text, long long code);

}  // namespace ludorin::platform

#pragma once
// The one rule that turns a "/"-separated name from a server or a release
// into a relative path that cannot leave the folder it is joined to.

#include <filesystem>
#include <string_view>

#include "platform/error.h"

namespace ludorin {

// Empty and "." parts are dropped; "..", and any part with ":" or a
// backslash (or a NUL byte), make the whole name unsafe. A leading "/" therefore gives a
// relative path, never an absolute one.
Result<std::filesystem::path> safe_relative_path(std::string_view name);

}  // namespace ludorin

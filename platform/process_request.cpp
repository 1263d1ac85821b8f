/*
 * Searches the texts of a process request in order (program, arguments, environment, working
 * directory) and refuses at the first that holds a NUL.
 */
#include <string>

#include "platform/process.h"

namespace ludorin::platform {

namespace {

// Paths are wide on Windows.
template <class Text>
bool has_nul(const Text& text) {
  // A value-initialised character is the NUL of either width, char or wchar_t.
  return text.find(typename Text::value_type{}) != Text::npos;
}
bool has_nul(const std::filesystem::path& path) { return has_nul(path.native()); }

}  // namespace

Status check_no_nul(const ProcessRequest& request) {
  if (has_nul(request.program)) return fail("the program path contains a NUL byte");
  // Arguments are counted from 1 in the message: args[0] is "argument 1".
  for (std::size_t i = 0; i < request.args.size(); ++i)
    if (has_nul(request.args[i])) return fail("argument " + std::to_string(i + 1) + " contains a NUL byte");
  for (const auto& [name, value] : request.env)
    if (has_nul(name) || has_nul(value)) return fail("an environment variable contains a NUL byte");
  if (has_nul(request.workdir)) return fail("the working directory contains a NUL byte");
  return {};
}

}  // namespace ludorin::platform

/*
 * Splits the name at each "/" and rebuilds it part by part as a relative path, refusing the whole
 * name at the first unsafe part.
 */
#include "server/safe_path.h"

#include "platform/utf8_path.h"

namespace ludorin {

Result<std::filesystem::path> safe_relative_path(std::string_view name) {
  std::filesystem::path out;
  bool any = false;
  std::string_view rest = name;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") return fail("Unsicherer Pfad im Release: " + std::string(name));
    // A NUL would cut the name short in every system call.
    if (part.find_first_of(std::string_view(":\\\0", 3)) != std::string_view::npos)
      return fail("Unsicherer Pfad im Release: " + std::string(name));
    if (!part.empty() && part != ".") {
      out = platform::join_utf8(out, part);
      any = true;
    }
    if (slash == std::string_view::npos) break;
    // "a//b/" gives the parts "a", "", "b" and "", of which only "a" and "b" are joined.
    rest.remove_prefix(slash + 1);
  }
  if (!any) return fail(std::string("Leerer Pfad im Release"));
  return out;
}

}  // namespace ludorin

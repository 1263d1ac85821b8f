#include "server/release_id.h"

#include <string>

namespace ludorin {

Status check_release_id(std::string_view id) {
  const bool unsafe = id.empty() || id == "." || id == ".." ||
                      id.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
  if (unsafe) return fail("Unsicherer Pfad im Release: " + std::string(id));
  return {};
}

}  // namespace ludorin

// A "/"-separated name from a server or a release: any name gives either a
// relative path that stays inside the folder it is joined to, made of the
// name's own parts, or one of the two refusals.
#include <string>

#include "fuzz/check.h"
#include "server/safe_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  const std::string_view name = fuzz::text_of(data, size);
  auto path = safe_relative_path(name);
  if (!path) {
    const std::string& message = path.error().text();
    fuzz::check(message == "Leerer Pfad im Release" || message == "Unsicherer Pfad im Release: " + std::string(name),
                "an unexpected refusal", message);
    return 0;
  }
  const std::string shown = path->generic_string();
  fuzz::check(path->is_relative() && !path->has_root_path(), "a path that is not relative", shown);
  std::size_t parts = 0;
  for (const auto& part : *path) {
    const std::string& p = part.native();
    fuzz::check(!p.empty() && p != "." && p != "..", "a path with an empty, . or .. part", shown);
    fuzz::check(p.find_first_of(std::string_view(":\\/\0", 4)) == std::string_view::npos,
                "a path part with a separator, : or NUL", shown);
    fuzz::check(name.find(p) != std::string_view::npos, "a path part not taken from the name", shown);
    ++parts;
  }
  fuzz::check(parts > 0, "an empty path was accepted");
  auto again = safe_relative_path(shown);
  fuzz::check(again && *again == *path, "the path read again differs", shown);
  return 0;
}

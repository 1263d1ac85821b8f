/*
 * Judges a single name component by its text: whether it means a device, and which key it shares
 * with other spellings of the same name.
 */
#include "server/windows_names.h"

#include <array>

#include "core/text.h"
#include "platform/lower_case.h"

namespace ludorin {

namespace {

std::string_view drop_trailing_dots_and_spaces(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

}  // namespace

bool is_windows_device_name(std::string_view component) {
  // Cutting at the first dot turns "nul.tar.gz" into "nul"; "con .txt" then loses its space below.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain{"con", "prn", "aux", "nul"};
  for (std::string_view name : kPlain)
    if (ascii_iequals(stem, name)) return true;
  // "com0" and "com10" fail here and count as ordinary names.
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return ascii_iequals(stem.substr(0, 3), "com") || ascii_iequals(stem.substr(0, 3), "lpt");
}

std::string windows_name_key(std::string_view component) {
  // "Save. ." and "save" both give the key "save".
  return platform::lower_case(drop_trailing_dots_and_spaces(component));
}

}  // namespace ludorin

/*
 * Decides whether a release id can serve as a single folder name. check_release_id() returns at
 * the first rule broken: ids that could leave their folder get the unsafe-path message, the others
 * go through refuse() with a reason.
 */
#include "server/release_id.h"

#include <array>
#include <string>

#include "server/windows_names.h"

namespace ludorin {

namespace {

Status refuse(std::string_view id, std::string_view reason) {
  return fail("Ungültige Release-ID: " + std::string(id) + " (" + std::string(reason) + ")");
}

}  // namespace

Status check_release_id(std::string_view id) {
  // The length 4 is spelled out because the set ends in a NUL, which a plain C string would lose.
  // Refusing the empty id here also keeps id.back() below valid.
  const bool unsafe = id.empty() || id == "." || id == ".." ||
                      id.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos;
  if (unsafe) return fail("Unsicherer Pfad im Release: " + std::string(id));
  // "spiel.old" would be deleted by the next update of "spiel".
  static constexpr std::array<std::string_view, 3> kWorkingFolders{".staging", ".old", ".swap"};
  for (std::string_view suffix : kWorkingFolders)
    if (id.ends_with(suffix))
      return refuse(id, "die Endung " + std::string(suffix) + " ist den Arbeitsordnern der Installation vorbehalten");
  // "demo." is the folder "demo" on Windows.
  if (id.back() == '.' || id.back() == ' ') return refuse(id, "endet auf Punkt oder Leerzeichen");
  // Applied on every system, unlike the device names in file paths, which check_build() refuses
  // for Windows only.
  if (is_windows_device_name(id)) return refuse(id, "Gerätename unter Windows");
  return {};
}

}  // namespace ludorin

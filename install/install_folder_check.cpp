/*
 * Tries the folder out by creating it and a probe file in it, which is removed again; a failed
 * removal does not fail the check.
 */
#include "install/install_folder_check.h"

#include <system_error>

#include "platform/new_file.h"
#include "platform/utf8_path.h"

namespace ludorin {

Status check_install_folder(const std::filesystem::path& folder) {
  if (folder.empty()) return fail("Kein Installationsordner angegeben");
  const std::string named = "Installationsordner " + platform::utf8_text(folder);
  // Refused before anything is created: a relative path would make folders below the current
  // working directory.
  if (!folder.is_absolute()) return fail(named + " ist kein vollständiger Pfad");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(named + " kann nicht angelegt werden", Error(os_error_text(ec)));
  if (!std::filesystem::is_directory(folder, ec)) return fail(named + " ist kein Ordner");
  // Declared outside the block so that the probe object is gone before its file is removed by
  // path.
  std::filesystem::path probe_path;
  {
    auto probe = platform::NewFile::create_unique(folder, ".ludorin-schreibtest-", 0600);
    if (!probe) return fail(named + " ist nicht beschreibbar", probe.error());
    probe_path = probe->path();
  }
  std::filesystem::remove(probe_path, ec);
  return {};
}

}  // namespace ludorin

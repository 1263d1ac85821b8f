/*
 * Writes a script that ends at once with status 0 and makes it the entry's Linux target.
 */
#include "support/program_that_exits.h"

#include <stdexcept>

#include "support/temp_dir.h"

namespace ludorin::test {

void give_program_that_exits(LibraryEntry& entry, const std::filesystem::path& dir) {
  write_text(dir / "run.sh", "#!/bin/sh\nexit 0\n");
  // Adds the execute bit and keeps the other permissions.
  std::filesystem::permissions(dir / "run.sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  entry.dir = dir;
  entry.linux = LaunchTarget{"run.sh"};
}

}  // namespace ludorin::test

/*
 * Copies show_args into a new entry's folder as run.exe and makes it the Windows launch target;
 * copy_file() throws if run.exe exists already.
 */
#include "support/program_that_exits.h"

#include "support/shown_args.h"

namespace ludorin::test {

void give_program_that_exits(LibraryEntry& entry, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(show_args_program(), dir / "run.exe");
  entry.dir = dir;
  entry.windows = LaunchTarget{"run.exe"};
}

}  // namespace ludorin::test

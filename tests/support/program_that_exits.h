#pragma once
// A real program for tests that start an entry and only need it to run and
// end: a shell script on Linux, a copy of the show_args test program on
// Windows.

#include <filesystem>

#include "library/library_entry.h"

namespace ludorin::test {

// Puts the program into `dir` and makes it `entry`'s start target for this
// system, with `dir` as the entry's folder.
void give_program_that_exits(LibraryEntry& entry, const std::filesystem::path& dir);

}  // namespace ludorin::test

#pragma once
// The system's own texts for the failures the tests provoke, as the program
// shows them ("{text} (os error {code})"). Linux tells both kinds of missing
// path apart by nothing; Windows by its error code.

#include <string>

namespace ludorin::test {

// The file is missing, its folder exists.
std::string missing_file_text();
// A folder on the way to the file is missing.
std::string missing_folder_text();
// Writing where a folder stands.
std::string write_to_folder_text();

}  // namespace ludorin::test

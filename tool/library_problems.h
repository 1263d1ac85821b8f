#pragma once
// list --problems: why something is missing from the library. The scan of
// the window ignores these silently; the command line names them.

#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "platform/error.h"

namespace ludorin::tool {

struct LibraryProblem {
  enum class Kind { Manifest, ManualProgram, InstalledIndex };
  Kind kind;
  std::filesystem::path path;  // the manifest, the program file or the index
  Error error;
};

// Runs the library scan as the window does and adds what it passed over:
// ignored manifests (not loaded, or their id taken), hand-added programs
// whose file is missing, installed versions without a readable index.
// Manifests first, in scan order.
std::vector<LibraryProblem> find_library_problems(const Config& config);

// One line per problem: path, ": ", the message.
void write_problem_lines(const std::vector<LibraryProblem>& problems, std::ostream& out);
// One JSON array of objects with kind, path and message.
void write_problems_json(const std::vector<LibraryProblem>& problems, std::ostream& out);

}  // namespace ludorin::tool

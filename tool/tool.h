#pragma once
// ludorin-tool: the companion for publishers and scripts.

#include <ostream>

namespace ludorin::tool {

// Runs one command line; returns the exit status (0 or 1).
int run(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace ludorin::tool

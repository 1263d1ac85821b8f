#pragma once
// ludorin-tool: the companion for publishers and scripts.

#include <filesystem>
#include <ostream>

#include "core/clock.h"

namespace ludorin::tool {

// What main resolves once and hands in: no command reads the environment
// for it or asks the system for the time itself.
struct ToolContext {
  std::filesystem::path data_dir;  // Ludorin's data directory (config.toml)
  const Clock* clock = &system_clock();
  bool terminal = false;  // standard output is a terminal: progress redrawn in place
};

// Runs one command line; returns the exit status (0 or 1).
int run(int argc, char** argv, std::ostream& out, std::ostream& err, const ToolContext& context);

}  // namespace ludorin::tool

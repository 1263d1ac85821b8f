#pragma once
// The download queue run from the command line: the program's own queue,
// transfer and install code, with progress on standard output.

#include <cstdint>
#include <string_view>
#include <vector>

#include "install/plan_install.h"
#include "tool/command.h"

namespace ludorin::tool {

// Runs the requests until every job has finished or Ctrl-C stopped them
// (kept in the queue file to continue); returns the exit status. Each job
// that ends well is named after `done_word` ("Installiert", "Repariert").
// `connections`: objects each job fetches at once.
int run_queue(std::vector<InstallRequest> requests, std::uint64_t limit_bytes, std::uint64_t parallel,
              std::uint64_t connections, CommandContext& ctx, std::string_view done_word);

}  // namespace ludorin::tool

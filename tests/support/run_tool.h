#pragma once
// ludorin-tool's command line run in this process, as the tests call it.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/tool.h"

namespace ludorin::test {

struct ToolOutcome {
  int status;
  std::string out;
  std::string err;
};

// `args` without the program name.
inline ToolOutcome run_tool_command(std::vector<std::string> args, const tool::ToolContext& context) {
  args.insert(args.begin(), "ludorin-tool");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  const int status = tool::run(static_cast<int>(argv.size()), argv.data(), out, err, context);
  return {status, out.str(), err.str()};
}

}  // namespace ludorin::test

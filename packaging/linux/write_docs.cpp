// Run by the build: writes the man pages ludorin.1 and ludorin-tool.1 and
// the bash completion of ludorin-tool into the folder it is given, from the
// same command-line definition the tool parses with.
//   write_docs OUTPUT_FOLDER

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tool/bash_completion.h"
#include "tool/command_line.h"
#include "tool/man_page.h"

namespace {

bool write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) std::cerr << "write_docs: cannot write " << path << "\n";
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_docs OUTPUT_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  // Only the definition is used: no command runs.
  std::ostringstream ignored;
  const std::filesystem::path no_data;
  ludorin::tool::CommandContext ctx{ignored, ignored, no_data, ludorin::system_clock()};
  CLI::App app{ludorin::tool::kToolSummary, "ludorin-tool"};
  ludorin::tool::define_command_line(app, ctx);
  const bool ok = write(folder / "ludorin.1", ludorin::tool::render_program_man_page()) &&
                  write(folder / "ludorin-tool.1", ludorin::tool::render_tool_man_page(app)) &&
                  write(folder / "ludorin-tool", ludorin::tool::render_bash_completion(app));
  return ok ? 0 : 1;
}

/*
 * Builds the command line, parses it, which also runs the chosen command through its callback, and
 * returns the status that command left in the context.
 */
#include "tool/tool.h"

#include "tool/command.h"
#include "tool/command_line.h"

namespace ludorin::tool {

int run(int argc, char** argv, std::ostream& out, std::ostream& err, const ToolContext& context) {
  CLI::App app{kToolSummary, "ludorin-tool"};
  CommandContext ctx{out, err, context.data_dir, *context.clock};
  ctx.terminal = context.terminal;
  define_command_line(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a help request as an exception too, with code 0; its various error codes all
    // become 1.
    return app.exit(e, out, err) == 0 ? 0 : 1;
  }
  if (app.get_subcommands().empty()) {
    out << app.help();
    return 0;
  }
  return ctx.status;
}

}  // namespace ludorin::tool

#include "tool/tool.h"

#include "tool/command.h"
#include "tool/list_command.h"

namespace ludorin::tool {

int run(int argc, char** argv, std::ostream& out, std::ostream& err, const ToolContext& context) {
  CLI::App app{"Ludorin-Werkzeug für Herausgeber und Skripte", "ludorin-tool"};
  app.set_version_flag("--version", std::string("ludorin-tool ") + LUDORIN_VERSION);
  app.require_subcommand(0, 1);
  CommandContext ctx{out, err, context.data_dir, *context.clock};
  ctx.terminal = context.terminal;
  add_keygen_command(app, ctx);
  add_key_command(app, ctx);
  add_sign_command(app, ctx);
  add_publish_command(app, ctx);
  add_verify_command(app, ctx);
  add_install_command(app, ctx);
  add_list_command(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, out, err) == 0 ? 0 : 1;
  }
  if (app.get_subcommands().empty()) {
    out << app.help();
    return 0;
  }
  return ctx.status;
}

}  // namespace ludorin::tool

#include "tool/tool.h"

#include <CLI/CLI.hpp>

namespace ludorin::tool {

int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Ludorin-Werkzeug für Herausgeber und Skripte", "ludorin-tool"};
  app.set_version_flag("--version", std::string("ludorin-tool ") + LUDORIN_VERSION);
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, out, err) == 0 ? 0 : 1;
  }
  if (app.get_subcommands().empty()) {
    out << app.help();
    return 0;
  }
  return 0;
}

}  // namespace ludorin::tool

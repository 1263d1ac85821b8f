#pragma once
// The command line of ludorin-tool, defined once: the program parses it,
// and its German help, the man page and the bash completion are all written
// from this one definition.

#include <CLI/CLI.hpp>

#include "tool/command.h"

namespace ludorin::tool {

inline constexpr const char* kToolSummary = "Ludorin-Werkzeug für Herausgeber und Skripte";

// Every command and option, with German help texts.
void define_command_line(CLI::App& app, CommandContext& ctx);

}  // namespace ludorin::tool

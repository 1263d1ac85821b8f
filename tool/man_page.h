#pragma once
// The manual pages ludorin(1) and ludorin-tool(1), in German roff. The
// tool's page is written from its command-line definition, so it says what
// --help says.

#include <CLI/CLI.hpp>

#include <string>

namespace ludorin::tool {

std::string render_tool_man_page(const CLI::App& app);
std::string render_program_man_page();

}  // namespace ludorin::tool

#pragma once
// Bash completion for ludorin-tool, written from its command-line
// definition: commands, their options, and file names where a value or an
// argument is expected.

#include <CLI/CLI.hpp>

#include <string>

namespace ludorin::tool {

std::string render_bash_completion(const CLI::App& app);

}  // namespace ludorin::tool

#pragma once
// Reading what tests/support/programs/show_args wrote.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace ludorin::test {

struct ShownArgs {
  std::string workdir;
  std::vector<std::string> args;
  std::vector<std::string> env;  // "name=value"
};

// The program's path and the variable that names its output file.
std::filesystem::path show_args_program();
inline constexpr const char* kShowArgsOut = "LUDORIN_SHOW_ARGS_OUT";

// Empty when the file is missing or not in the program's format.
std::optional<ShownArgs> read_shown_args(const std::filesystem::path& file);

// Starts the request with kShowArgsOut naming `out`, waits for the exit and
// expects show_args's status 7 (a failure otherwise); what was written there.
std::optional<ShownArgs> run_and_read_shown(const platform::ProcessRequest& request, const std::filesystem::path& out);

}  // namespace ludorin::test

#pragma once
// What every ludorin-tool command shares: where it writes and how it ends.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <ostream>

#include "core/clock.h"
#include "core/error_in_german.h"
#include "core/text.h"
#include "platform/error.h"

namespace ludorin::tool {

struct CommandContext {
  std::ostream& out;
  std::ostream& err;
  const std::filesystem::path& data_dir;
  const Clock& clock;
  int status = 0;
  bool terminal = false;  // standard output is a terminal
};

// The whole error chain on standard error; exit status 1.
inline int report_error(CommandContext& ctx, const Error& error) {
  ctx.err << "Fehler: " << printable(error_in_german(error.text())) << "\n";
  return 1;
}

void add_keygen_command(CLI::App& app, CommandContext& ctx);
void add_key_command(CLI::App& app, CommandContext& ctx);
void add_sign_command(CLI::App& app, CommandContext& ctx);
void add_publish_command(CLI::App& app, CommandContext& ctx);
void add_verify_command(CLI::App& app, CommandContext& ctx);
void add_install_command(CLI::App& app, CommandContext& ctx);
void add_verify_install_command(CLI::App& app, CommandContext& ctx);

}  // namespace ludorin::tool

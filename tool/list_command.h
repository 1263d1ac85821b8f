#pragma once
// list: the library as the program builds it, for scripts.

#include <ostream>
#include <vector>

#include "core/config.h"
#include "library/library_entry.h"
#include "tool/command.h"

namespace ludorin::tool {

void add_list_command(CLI::App& app, CommandContext& ctx);

// One line per entry: name, id, version, source label, status label,
// separated by tabs (tabs and line breaks inside a field become spaces).
void write_library_lines(const std::vector<LibraryEntry>& library, LinuxRunner runner, std::ostream& out);
// One JSON array of objects with id, name, version, kind, source, status
// and dir.
void write_library_json(const std::vector<LibraryEntry>& library, LinuxRunner runner, std::ostream& out);

}  // namespace ludorin::tool

/*
 * Defines the list command, which prints either the scanned library or the problems found in it,
 * each as text lines or JSON. The callback loads the settings when the command runs, scans with
 * them and hands the result to a writer. Both library writers work out an entry's launch status
 * with the same runner from the settings, so the two formats agree on it.
 */
#include "tool/list_command.h"

#include "core/text.h"

#include <utf8.h>

#include <iterator>
#include <memory>

#include "launch/launch_status.h"
#include "core/json_writer.h"
#include "library/scan.h"
#include "platform/utf8_path.h"
#include "tool/library_problems.h"

namespace ludorin::tool {

namespace {

// Fixed words for the "source" value in JSON; the text lines use entry_source_label instead.
std::string_view source_name(EntrySource source) {
  switch (source) {
    case EntrySource::ProjectFolder: return "project";
    case EntrySource::Installed: return "installed";
    case EntrySource::Manual: return "manual";
  }
  return "";
}

// A field of a tab-separated line: tabs and line breaks as spaces, every
// other control character escaped, invalid UTF-8 as U+FFFD.
std::string field(std::string_view text) {
  // Tabs and breaks are replaced before printable sees the text, so a name such as "A<tab>B"
  // becomes "A B" and the line keeps its five columns. Going byte by byte is harmless to UTF-8,
  // whose multi-byte characters contain no bytes in the ASCII range.
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return printable(out);
}

}  // namespace

void write_library_lines(const std::vector<LibraryEntry>& library, LinuxRunner runner, std::ostream& out) {
  for (const LibraryEntry& e : library) {
    // Name, ID and version are data from the entries and go through field; source and status are
    // labels chosen in code and are written as they are.
    out << field(e.name) << '\t' << field(e.id) << '\t' << field(e.version) << '\t'
        << entry_source_label(e.source) << '\t' << launch_status_label(launch_status(e, runner)) << '\n';
  }
}

void write_library_json(const std::vector<LibraryEntry>& library, LinuxRunner runner, std::ostream& out) {
  json::Writer w(json::Writer::Layout::Compact);
  w.begin_array();
  for (const LibraryEntry& e : library) {
    w.begin_object();
    w.field("id", e.id).field("name", e.name).field("version", e.version);
    w.field("kind", entry_kind_name(e.kind)).field("source", source_name(e.source));
    w.field("status", launch_status_name(launch_status(e, runner))).field("dir", platform::utf8_text(e.dir));
    w.end_object();
  }
  w.end_array();
  out << w.text() << '\n';
}

void add_list_command(CLI::App& app, CommandContext& ctx) {
  // CLI11 keeps references to the flag values and fills them while parsing, after this function
  // has returned. The callback's copies of the shared pointers keep them alive until then; ctx is
  // held by reference and must outlive the parse as well.
  auto json = std::make_shared<bool>(false);
  auto problems = std::make_shared<bool>(false);
  CLI::App* cmd = app.add_subcommand(
      "list",
      "Bibliothek auflisten, wie Ludorin sie mit den gespeicherten Einstellungen einliest: eine Zeile je "
      "Eintrag mit Name, ID, Version, Herkunft und Status, durch Tabulatoren getrennt");
  cmd->add_flag("--json", *json,
                "Stattdessen ein JSON-Array von Objekten mit id, name, version, kind, source, status und dir "
                "(mit --problems: mit kind, path und message)");
  cmd->add_flag("--problems", *problems,
                "Stattdessen zeigen, warum etwas fehlt: jede ludorin.toml, die die Suche gefunden, aber "
                "übergangen hat, mit der Meldung des Lesers samt Zeile und Spalte oder dem Eintrag, der ihre ID "
                "schon hat; jeden von Hand hinzugefügten Eintrag, dessen Programmdatei fehlt; jeden Ordner im "
                "Installationsordner ohne lesbaren Installationsindex. Rückgabewert 0, wenn es nichts zu melden "
                "gibt, sonst 1");
  cmd->callback([json, problems, &ctx] {
    // The saved settings, read like the program reads them; nothing is
    // written.
    const Config config = load_config(DataDir(ctx.data_dir));
    // The two flags are independent: --problems picks what is listed, --json how. Both together
    // give the problems as JSON.
    if (*problems) {
      const auto found = find_library_problems(config);
      if (*json) write_problems_json(found, ctx.out);
      else write_problem_lines(found, ctx.out);
      // Status 1 here means that problems were listed on standard output, so a script can test for
      // them without reading the text.
      ctx.status = found.empty() ? 0 : 1;
      return;
    }
    const auto library = scan_library(config);
    if (*json) write_library_json(library, config.linux_runner, ctx.out);
    else write_library_lines(library, config.linux_runner, ctx.out);
    // An empty library is a success too.
    ctx.status = 0;
  });
}

}  // namespace ludorin::tool

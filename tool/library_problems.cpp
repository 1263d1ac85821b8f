/*
 * Collects the reasons why entries are missing from the library and writes them as text lines or
 * JSON. The manifests come from a library scan that reports what it rejected; programs added by
 * hand and the install folder are then checked separately. All three sources append to one list of
 * kind, path and error, which both writers print in the order it was built.
 */
#include "tool/library_problems.h"

#include <limits>

#include "core/json_writer.h"
#include "install/installed_index.h"
#include "library/scan.h"
#include "platform/dir_walk.h"
#include "platform/regular_file.h"
#include "platform/utf8_path.h"

namespace ludorin::tool {

namespace fs = std::filesystem;

namespace {

// These words become the "kind" values of the JSON output, so changing one changes what scripts
// see. The return after the switch covers values outside the enum.
std::string_view kind_name(LibraryProblem::Kind kind) {
  switch (kind) {
    case LibraryProblem::Kind::Manifest: return "manifest";
    case LibraryProblem::Kind::ManualProgram: return "manual";
    case LibraryProblem::Kind::InstalledIndex: return "index";
  }
  return "";
}

void add_missing_programs(const Config& config, std::vector<LibraryProblem>& out) {
  for (const ManualEntry& manual : config.manual_entries) {
    // Nothing of the program is read: only whether a file is there.
    auto file = platform::read_regular_file(manual.exe, 0);
    if (!file)
      out.push_back({LibraryProblem::Kind::ManualProgram, manual.exe,
                     file.error().wrap("Programmdatei des Eintrags „" + manual.name + "“ fehlt")});
  }
}

// Every installed version that the scan looks at; files beside them are no
// versions.
void add_unreadable_indexes(const fs::path& install_dir, std::vector<LibraryProblem>& out) {
  // With no install folder set, or one that cannot be opened or listed, this check adds nothing:
  // only the versions inside it are reported, not the folder itself.
  if (install_dir.empty()) return;
  auto dir = platform::DirHandle::open(install_dir);
  if (!dir) return;
  auto children = dir->entries();
  if (!children) return;
  for (const auto& child : *children) {
    if (child.kind == platform::DirEntry::Kind::File || child.kind == platform::DirEntry::Kind::Other ||
        is_install_work_folder(child.name))
      continue;
    const fs::path index = installed_index_path(platform::join_utf8(install_dir, child.name));
    // A regular file only: a pipe in its place would hold the command up.
    auto text = platform::read_regular_file(index, std::numeric_limits<std::size_t>::max());
    // Each folder yields at most one problem: an index that cannot be read, including one that
    // does not exist, is kept apart from one that was read but does not parse.
    if (!text) {
      out.push_back({LibraryProblem::Kind::InstalledIndex, index, text.error().wrap("Installationsindex nicht lesbar")});
    } else if (auto parsed = parse_installed_index(*text); !parsed) {
      out.push_back(
          {LibraryProblem::Kind::InstalledIndex, index, parsed.error().wrap("Installationsindex ungültig")});
    }
  }
}

}  // namespace

std::vector<LibraryProblem> find_library_problems(const Config& config) {
  RejectedManifests rejected;
  // Only the rejected manifests matter here; the library that the scan returns is dropped.
  scan_library(config, &rejected);
  std::vector<LibraryProblem> out;
  for (auto& r : rejected) out.push_back({LibraryProblem::Kind::Manifest, std::move(r.path), std::move(r.error)});
  add_missing_programs(config, out);
  add_unreadable_indexes(config.install_dir, out);
  return out;
}

void write_problem_lines(const std::vector<LibraryProblem>& problems, std::ostream& out) {
  for (const auto& p : problems) out << platform::utf8_text(p.path) << ": " << p.error.text() << '\n';
}

void write_problems_json(const std::vector<LibraryProblem>& problems, std::ostream& out) {
  json::Writer w(json::Writer::Layout::Compact);
  // The array is opened and closed outside the loop, so no problems still gives valid JSON, an
  // empty array.
  w.begin_array();
  for (const auto& p : problems) {
    w.begin_object();
    w.field("kind", kind_name(p.kind)).field("path", platform::utf8_text(p.path)).field("message", p.error.text());
    w.end_object();
  }
  w.end_array();
  out << w.text() << '\n';
}

}  // namespace ludorin::tool

#include "library/scan.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_set>


#include "core/text.h"
#include "library/lower_case.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// A regular file at `path`, links followed; a folder of that name does not
// count, and errors count as "no".
bool leads_to_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

// The file name as UTF-8 text; bytes that do not convert become U+FFFD.
std::string name_text(const fs::path& path) {
  return replace_invalid_utf8(path.filename().string());
}

bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return name.ends_with(s); });
}

// Folders that are never projects of their own: hidden ones (".git",
// ".cache", ...) and the usual build output and dependency folders.
bool skipped_folder(std::string_view name) {
  return name.starts_with('.') || name == "target" || name == "node_modules" || name == "dist" || name == "build";
}

}  // namespace

LibraryEntry entry_from_manifest(const ProjectManifest& m, const fs::path& manifest_path, EntrySource source) {
  LibraryEntry e;
  e.id = m.id;
  e.name = m.name;
  e.version = m.version;
  e.description = m.description;
  e.dir = manifest_path.parent_path();
  e.manifest = manifest_path;
  e.windows = m.launch.windows;
  e.linux = m.launch.linux;
  e.update = m.update;
  e.kind = m.kind;
  e.source = source;
  return e;
}

LibraryEntry entry_from_manual(const ManualEntry& manual) {
  LibraryEntry e;
  e.id = manual.id;
  e.name = manual.name;
  e.dir = manual.exe.parent_path();
  e.kind = manual.is_game ? EntryKind::Game : EntryKind::Program;
  e.source = EntrySource::Manual;
  LaunchTarget target;
  target.exe = manual.exe;
  target.args = manual.args;
  (is_windows_program(manual.exe) ? e.windows : e.linux) = std::move(target);
  return e;
}

bool is_windows_program(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[2];
  if (in && in.read(head, 2) && in.gcount() == 2) return head[0] == 'M' && head[1] == 'Z';
  const std::string name = path.filename().string();
  if (name == "..") return false;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != 3) return false;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  return ascii_iequals(ext, "exe") || ascii_iequals(ext, "bat");
}

void scan_install_folder(const fs::path& install_dir, std::vector<LibraryEntry>& out) {
  std::error_code ec;
  fs::directory_iterator it(install_dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path child = it->path();
    if (ends_with_any(name_text(child), {".old", ".staging", ".swap"})) continue;
    const fs::path manifest_path = child / kManifestFileName;
    if (!leads_to_file(manifest_path)) continue;
    if (auto m = load_manifest(manifest_path))
      out.push_back(entry_from_manifest(*m, manifest_path, EntrySource::Installed));
  }
}

void scan_folder(const fs::path& folder, std::uint64_t depth, std::vector<LibraryEntry>& out) {
  const fs::path manifest_path = folder / kManifestFileName;
  if (leads_to_file(manifest_path)) {
    if (auto m = load_manifest(manifest_path))
      out.push_back(entry_from_manifest(*m, manifest_path, EntrySource::ProjectFolder));
    return;
  }
  if (depth == 0) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // symlink_status: a link to a folder is a link, not a folder.
    if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
    if (skipped_folder(name_text(it->path()))) continue;
    scan_folder(it->path(), depth - 1, out);
  }
}

void remove_duplicate_ids(std::vector<LibraryEntry>& entries) {
  std::unordered_set<std::string> seen;
  std::vector<LibraryEntry> kept;
  kept.reserve(entries.size());
  for (auto& e : entries)
    if (seen.insert(e.id).second) kept.push_back(std::move(e));
  entries = std::move(kept);
}

void sort_by_name(std::vector<LibraryEntry>& entries) {
  std::vector<std::pair<std::string, LibraryEntry>> keyed;
  keyed.reserve(entries.size());
  for (auto& e : entries) keyed.emplace_back(lower_case(e.name), std::move(e));
  // std::string compares as unsigned bytes (char_traits<char>::compare is
  // memcmp-like), so this is the UTF-8 byte order, shortest first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.clear();
  for (auto& [key, e] : keyed) entries.push_back(std::move(e));
}

std::vector<LibraryEntry> scan_library(const Config& config) {
  std::vector<LibraryEntry> out;
  if (!config.install_dir.empty()) scan_install_folder(config.install_dir, out);
  for (const auto& dir : config.library_dirs) scan_folder(dir, config.scan_depth, out);
  for (const auto& manual : config.manual_entries) out.push_back(entry_from_manual(manual));
  remove_duplicate_ids(out);
  sort_by_name(out);
  return out;
}

}  // namespace ludorin

#include "library/scan.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "core/text.h"
#include "platform/lower_case.h"
#include "platform/dir_walk.h"
#include "platform/regular_file.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view s) { return name.ends_with(s); });
}

// Folders that are never projects of their own: hidden ones (".git",
// ".cache", ...) and the usual build output and dependency folders.
bool skipped_folder(std::string_view name) {
  return name.starts_with('.') || name == "target" || name == "node_modules" || name == "dist" || name == "build";
}

// Reads the manifest at `relative` below `dir`; one that does not load
// yields nothing but a note in `rejected`.
void add_manifest_entry(const platform::DirHandle& dir, std::string_view relative, const fs::path& manifest_path,
                        EntrySource source, std::vector<LibraryEntry>& out, RejectedManifests* rejected) {
  auto text = dir.read_file_at(relative);
  if (!text) {
    if (rejected) rejected->push_back({manifest_path, text.error().wrap("nicht lesbar")});
    return;
  }
  auto m = parse_manifest(*text, platform::utf8_text(manifest_path));
  if (m) out.push_back(entry_from_manifest(*m, manifest_path, source));
  else if (rejected) rejected->push_back({manifest_path, std::move(m.error())});
}

// The search below one library folder. It keeps the names from the library
// folder down to the current one rather than a path: a path is built only
// for a project that was found.
class FolderSearch {
 public:
  FolderSearch(const fs::path& root, std::vector<LibraryEntry>& out, RejectedManifests* rejected)
      : root_(root), out_(out), rejected_(rejected) {}

  void search(const platform::DirHandle& folder, std::uint64_t depth) {
    if (folder.leads_to_file(kManifestFileName)) {
      add_manifest_entry(folder, kManifestFileName, current_path() / kManifestFileName, EntrySource::ProjectFolder,
                         out_, rejected_);
      return;
    }
    if (depth == 0) return;
    auto children = folder.entries();
    if (!children) return;
    for (auto& child : *children) {
      // The raw name serves: the names compared are ASCII, which the
      // conversion to text leaves as they are.
      if (child.kind != platform::DirEntry::Kind::Dir || skipped_folder(child.name)) continue;
      // On the last level a folder is only looked into for a manifest, so
      // it is opened only when it holds one.
      if (depth == 1 && !folder.leads_to_file(child.name + "/" + kManifestFileName)) continue;
      auto opened = folder.open_child(child.name);
      if (!opened) continue;
      names_.push_back(std::move(child.name));
      search(*opened, depth - 1);
      names_.pop_back();
    }
  }

 private:
  fs::path current_path() const {
    fs::path path = root_;
    for (const auto& name : names_) path = platform::join_utf8(path, name);
    return path;
  }

  const fs::path& root_;
  std::vector<LibraryEntry>& out_;
  RejectedManifests* rejected_;
  std::vector<std::string> names_;
};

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

namespace {

// The three-letter extension of a name, or nothing.
std::string_view extension(std::string_view name) {
  if (name == "..") return {};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 != 3) return {};
  return name.substr(dot + 1);
}

bool is_batch_extension(std::string_view ext) { return ascii_iequals(ext, "bat") || ascii_iequals(ext, "cmd"); }

}  // namespace

bool is_windows_program(const fs::path& path) {
  const std::string name = platform::utf8_text(path.filename());
  const std::string_view ext = extension(name);
  // A batch file is text, whatever its first bytes: Windows runs it by its
  // name.
  if (is_batch_extension(ext)) return true;
  // Only a regular file is read: a FIFO here would stall the whole scan.
  if (auto head = platform::read_regular_file(path, 2); head && head->size() == 2) return *head == "MZ";
  return ascii_iequals(ext, "exe");
}

bool is_install_work_folder(std::string_view name) {
  return ends_with_any(replace_invalid_utf8(name), {".old", ".staging", ".swap"});
}

void scan_install_folder(const fs::path& install_dir, std::vector<LibraryEntry>& out, RejectedManifests* rejected) {
  auto dir = platform::DirHandle::open(install_dir);
  if (!dir) return;
  auto children = dir->entries();
  if (!children) return;
  for (const auto& child : *children) {
    if (is_install_work_folder(child.name)) continue;
    // Any kind of child: a link to an installed version counts here.
    const std::string manifest = child.name + "/" + kManifestFileName;
    if (dir->leads_to_file(manifest))
      add_manifest_entry(*dir, manifest, platform::join_utf8(install_dir, child.name) / kManifestFileName,
                         EntrySource::Installed, out, rejected);
  }
}

void scan_folder(const fs::path& folder, std::uint64_t depth, std::vector<LibraryEntry>& out,
                 RejectedManifests* rejected) {
  // An empty folder text joins with the manifest name to the working
  // folder's manifest, but names no folder that could be listed.
  if (folder.empty()) depth = 0;
  auto dir = platform::DirHandle::open(folder.empty() ? fs::path(".") : folder);
  if (dir) FolderSearch(folder, out, rejected).search(*dir, depth);
}

void remove_duplicate_ids(std::vector<LibraryEntry>& entries, RejectedManifests* rejected) {
  std::unordered_map<std::string, std::size_t> first;  // id -> index in `kept`
  std::vector<LibraryEntry> kept;
  kept.reserve(entries.size());
  for (auto& e : entries) {
    const auto [it, added] = first.emplace(e.id, kept.size());
    if (added) {
      kept.push_back(std::move(e));
    } else if (rejected && e.manifest) {
      // Entries from manifests come before the hand-added ones, so the one
      // kept has a manifest too.
      const std::string kept_manifest = platform::utf8_text(kept[it->second].manifest.value_or(fs::path()));
      rejected->push_back({*e.manifest, Error("ID '" + e.id + "' ist schon vergeben (" + kept_manifest + ")")});
    }
  }
  entries = std::move(kept);
}

void sort_by_name(std::vector<LibraryEntry>& entries) {
  std::vector<std::pair<std::string, LibraryEntry>> keyed;
  keyed.reserve(entries.size());
  for (auto& e : entries) keyed.emplace_back(platform::lower_case(e.name), std::move(e));
  // std::string compares as unsigned bytes (char_traits<char>::compare is
  // memcmp-like), so this is the UTF-8 byte order, shortest first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  entries.clear();
  for (auto& [key, e] : keyed) entries.push_back(std::move(e));
}

std::vector<LibraryEntry> scan_library(const Config& config, RejectedManifests* rejected) {
  std::vector<LibraryEntry> out;
  if (!config.install_dir.empty()) scan_install_folder(config.install_dir, out, rejected);
  for (const auto& dir : config.library_dirs) scan_folder(dir, config.scan_depth, out, rejected);
  for (const auto& manual : config.manual_entries) out.push_back(entry_from_manual(manual));
  remove_duplicate_ids(out, rejected);
  sort_by_name(out);
  return out;
}

}  // namespace ludorin

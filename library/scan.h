#pragma once
// The library scan: install folder, library folders, hand-added programs.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/config.h"
#include "library/library_entry.h"

namespace ludorin {

// A manifest the scan found but ignored (it did not load, or an entry found
// earlier has its id): the window stays silent about it, ludorin-tool list
// --problems names it.
struct RejectedManifest {
  std::filesystem::path path;
  Error error;
};
using RejectedManifests = std::vector<RejectedManifest>;

// Builds the sorted, de-duplicated library from a copy of the settings;
// `rejected`, when given, collects the manifests that yielded no entry.
std::vector<LibraryEntry> scan_library(const Config& config, RejectedManifests* rejected = nullptr);

// The recursive search of one library folder: a folder with a manifest is a
// project (and is not searched further, even when its manifest is rejected);
// otherwise its subfolders are searched while `depth` allows. Links to
// folders are not followed; hidden folders and build output are skipped.
void scan_folder(const std::filesystem::path& folder, std::uint64_t depth, std::vector<LibraryEntry>& out,
                 RejectedManifests* rejected = nullptr);

// Each child of the install folder that holds a valid manifest, except the
// install's working and backup folders (".old", ".staging", ".swap").
void scan_install_folder(const std::filesystem::path& install_dir, std::vector<LibraryEntry>& out,
                         RejectedManifests* rejected = nullptr);
// Whether a child of the install folder is one of the install's working or
// backup folders rather than an installed version.
bool is_install_work_folder(std::string_view name);

// Whether a hand-added program is a Windows program: a batch file (.bat,
// .cmd) by its extension; otherwise its first two bytes are "MZ", or for a
// file that cannot be read, its extension is .exe.
bool is_windows_program(const std::filesystem::path& path);

LibraryEntry entry_from_manifest(const ProjectManifest& manifest, const std::filesystem::path& manifest_path,
                                 EntrySource source);
LibraryEntry entry_from_manual(const ManualEntry& manual);

// Keeps the first entry of each id, in order; `rejected`, when given,
// collects the manifests of the entries dropped.
void remove_duplicate_ids(std::vector<LibraryEntry>& entries, RejectedManifests* rejected = nullptr);
// Stable sort by the lower-cased name, compared byte by byte.
void sort_by_name(std::vector<LibraryEntry>& entries);

}  // namespace ludorin

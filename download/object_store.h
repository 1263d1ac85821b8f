#pragma once
// The local object store: one folder per release id below "downloads",
// holding verified objects named by their digest and partial files
// ("{sha256}.part") of transfers not finished yet.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/release.h"

namespace ludorin {

std::filesystem::path job_folder(const std::filesystem::path& downloads_dir, std::string_view id);
std::filesystem::path object_path(const std::filesystem::path& job_folder, const FileEntry& entry);
std::filesystem::path partial_path(const std::filesystem::path& job_folder, const FileEntry& entry);
// The lock file every process holds while it works in the folder.
std::filesystem::path job_lock_path(const std::filesystem::path& job_folder);

// The job folder as a real folder, created when missing. A link or a file
// at its name was not made here and goes first (a link as a link), so that
// objects and the lock never land where it points.
Status make_job_folder(const std::filesystem::path& job_folder);
// Nothing but a regular file may stand at an object's or a partial file's
// name: a link, a pipe, a device or a folder there is removed (a link as a
// link, never its target), and the transfer starts afresh.
Status clear_foreign_entry(const std::filesystem::path& path);
// A regular file (not a link) stands at the name.
bool holds_file(const std::filesystem::path& path);

// Bytes of `files` already in the folder: an object counts whole, a
// partial file with its length but never more than the object's size.
std::uint64_t present_bytes(const std::vector<FileEntry>& files, const std::filesystem::path& job_folder);

// Removes the folder with everything in it; failures are ignored. Called
// with the folder's lock held, so no other process works in it meanwhile.
// On Windows the open lock file, and with it the folder, only go once the
// lock is released: remove_released_job_folder then takes the folder.
void remove_job_folder(const std::filesystem::path& job_folder);
// Removes the folder if it is empty; whoever has locked it since keeps it.
void remove_released_job_folder(const std::filesystem::path& job_folder);
// Removes a job folder no process works in (its lock is free), as a
// cancelled job's or one left by a run killed after its install; a folder
// another process holds stays.
void remove_idle_job_folder(const std::filesystem::path& job_folder);

}  // namespace ludorin

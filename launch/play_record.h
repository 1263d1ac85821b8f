#pragma once
// One run of a started program as its watcher reports it: a file
// "{data}/plays/{name}.json" that the watcher rewrites as a heartbeat while
// the program runs and a last time when it ends, and that the window adds
// to the play statistics and removes. Beside it, "{name}.lock" is held by
// the watcher for as long as it lives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/process_watch.h"

namespace ludorin {

struct PlayRecord {
  std::string id;
  platform::ProcessIdentity watcher;  // the watcher process
  std::uint64_t started_at = 0;       // seconds since 1970, the start
  std::uint64_t seconds = 0;          // whole seconds run so far
  std::uint64_t seen_at = 0;          // seconds since 1970 of this report
  bool ended = false;                 // the program has exited
  bool operator==(const PlayRecord&) const = default;
};

std::filesystem::path plays_folder(const std::filesystem::path& data_dir);
std::filesystem::path play_record_path(const std::filesystem::path& plays_folder, std::string_view name);
std::filesystem::path play_lock_path(const std::filesystem::path& plays_folder, std::string_view name);

// A file name for a new record: unique among the runs of this machine.
std::string new_play_name(std::string_view id, int program_pid, std::uint64_t now);
// Only names new_play_name can make are taken from the folder.
bool is_play_name(std::string_view name);

Result<PlayRecord> parse_play_record(std::string_view text);
// Compact JSON on one line.
std::string render_play_record(const PlayRecord& record);

Status write_play_record(const std::filesystem::path& plays_folder, std::string_view name, const PlayRecord& record);

}  // namespace ludorin

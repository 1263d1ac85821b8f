#pragma once
// All settings, stored as "config.toml" in the data directory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/disregarded_file.h"
#include "platform/error.h"
#include "core/paths.h"

namespace ludorin {

enum class LinuxRunner { Auto, Umu, Wine };

// "Auto", "Umu", "Wine": the only forms the file accepts.
std::string_view linux_runner_name(LinuxRunner runner);
std::optional<LinuxRunner> parse_linux_runner(std::string_view text);

struct ManualEntry {
  std::string id;
  std::string name;
  std::filesystem::path exe;
  std::vector<std::string> args;
  bool is_game = false;

  bool operator==(const ManualEntry&) const = default;
};

// Objects one download fetches at once: the default and the largest value
// that counts (a smaller or larger one in the file applies as 1 or this).
inline constexpr std::uint64_t kDefaultConnectionsPerDownload = 8;
inline constexpr std::uint64_t kMaxConnectionsPerDownload = 32;

struct Config {
  std::vector<std::filesystem::path> library_dirs;
  std::filesystem::path install_dir;
  std::uint64_t speed_limit_kib = 0;
  std::uint64_t max_parallel_downloads = 2;
  std::uint64_t connections_per_download = kDefaultConnectionsPerDownload;
  bool check_updates_on_start = true;
  bool auto_install_updates = false;
  bool keep_previous_version = true;
  LinuxRunner linux_runner = LinuxRunner::Auto;
  std::string proton_path;
  std::vector<std::string> servers;
  std::vector<std::string> trusted_keys;
  std::vector<ManualEntry> manual_entries;
  std::uint64_t scan_depth = 3;
  // Days after which a server's newest release counts as old enough to
  // warn that the server may be stuck; 0: never.
  std::uint64_t stale_release_days = 0;

  bool operator==(const Config&) const = default;
};

// The defaults; those that depend on the disk are computed on each call.
Config default_config(const std::filesystem::path& data_dir);

// Reads the data directory's config.toml. Never fails: a missing or
// unusable file gives the defaults, and for an unusable one the reason. It
// is remembered, so the next save keeps it as "config.toml.broken" instead
// of destroying the user's text.
Loaded<Config> read_config(const DataDir& dir);
Config load_config(const DataDir& dir);

// Interprets the text of a settings file; the error says why it is unusable.
// An empty install_dir counts as absent.
Result<Config> parse_config(std::string_view text, const std::filesystem::path& data_dir);

// The exact text save_config writes.
Result<std::string> render_config(const Config& config);

// Renders and writes the data directory's config.toml through
// write_file_atomic.
Status save_config(const DataDir& dir, const Config& config);

}  // namespace ludorin

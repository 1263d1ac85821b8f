#pragma once
// What exactly starts when the user starts an entry: program, arguments,
// environment and working directory, resolved from the entry's launch target.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/error.h"
#include "launch/launch_status.h"
#include "platform/process.h"

namespace ludorin {

// umu-run's identifier for a game that comes from no store: it applies no
// game-specific fixes (umu-run assigns the same value when GAMEID is unset).
inline constexpr const char* kUmuGameId = "umu-default";

struct LaunchSettings {
  LinuxRunner linux_runner = LinuxRunner::Auto;
  std::string proton_path;                // empty: umu-run's own Proton
  std::filesystem::path prefixes_dir;     // one Wine prefix per entry below it
};

struct LaunchPlan {
  std::filesystem::path exe;  // the resolved program path, named in messages
  platform::ProcessRequest process;
  // The entry's own Wine prefix, created before the first start through a
  // runner.
  std::optional<std::filesystem::path> wine_prefix;
  bool operator==(const LaunchPlan&) const = default;
};

// Resolves the launch for `os`. A relative exe is joined onto the entry's
// folder; the working directory is the target's workdir joined onto the
// folder, else the exe's folder. Through a runner, the runner is the program
// and the exe its first argument. A NUL byte in the target is refused. Errors
// are the texts the user sees.
Result<LaunchPlan> plan_launch(const LibraryEntry& entry, Os os, const LaunchSettings& settings,
                               const RunnerAvailability& runners);

// The folder name of an entry's Wine prefix: the id with every byte outside
// [A-Za-z0-9_-] written as %XX, so no id can leave the prefixes folder.
std::string prefix_folder_name(std::string_view id);

}  // namespace ludorin

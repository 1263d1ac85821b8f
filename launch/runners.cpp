/*
 * Resolves program names against a PATH value and keeps the answer for the two runners. Most
 * functions take the path text and the system as parameters; the one-argument find_on_path and
 * runner_availability fill them in from the running process.
 */
#include "launch/runners.h"

#include "platform/env.h"

namespace ludorin {

namespace fs = std::filesystem;

std::vector<std::string> split_search_path(std::string_view path_value, platform::Os os) {
  const char separator = platform::path_list_separator(os);
  // Starts with one empty folder, so n separators give n + 1 elements and an empty text gives one.
  // On Windows, C:\a;"D:\x;y" becomes C:\a and D:\x;y; a quote left open takes in the rest of the
  // text.
  std::vector<std::string> dirs(1);
  bool quoted = false;
  for (const char c : path_value) {
    if (os == platform::Os::Windows && c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      dirs.emplace_back();
    } else {
      dirs.back() += c;
    }
  }
  return dirs;
}

std::optional<fs::path> find_on_path(std::string_view name, const std::optional<std::string>& path_value,
                                     platform::Os os) {
  if (!path_value) return std::nullopt;
  for (const std::string& dir : split_search_path(*path_value, os)) {
    // An empty directory leaves the bare name, resolved against the
    // current directory.
    const fs::path candidate = dir.empty() ? fs::path(name) : fs::path(dir) / name;
    std::error_code ec;
    // With `ec` given, status does not throw for a missing or unreachable candidate but returns a
    // type that is no regular file, so the search goes on.
    if (fs::is_regular_file(fs::status(candidate, ec))) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> find_on_path(std::string_view name) {
  return find_on_path(name, platform::get_env("PATH"), platform::kThisOs);
}

RunnerAvailability find_runners(const std::optional<std::string>& path_value, platform::Os os) {
  RunnerAvailability found;
  found.umu_run = find_on_path("umu-run", path_value, os);
  found.wine = find_on_path("wine", path_value, os);
  return found;
}

const RunnerAvailability& runner_availability() {
  // A function-local static: initialised once, concurrent first calls wait.
  static const RunnerAvailability found = find_runners(platform::get_env("PATH"), platform::kThisOs);
  return found;
}

}  // namespace ludorin

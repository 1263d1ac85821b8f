#include "launch/runners.h"

#include "platform/env.h"

namespace ludorin {

namespace fs = std::filesystem;

std::optional<fs::path> find_on_path(std::string_view name, const std::optional<std::string>& path_value) {
  if (!path_value) return std::nullopt;
  std::string_view rest = *path_value;
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // An empty directory leaves the bare name, resolved against the
    // current directory.
    const fs::path candidate = dir.empty() ? fs::path(name) : fs::path(dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(fs::status(candidate, ec))) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::optional<fs::path> find_on_path(std::string_view name) {
  return find_on_path(name, platform::get_env("PATH"));
}

RunnerAvailability find_runners(const std::optional<std::string>& path_value) {
  RunnerAvailability found;
  found.umu_run = find_on_path("umu-run", path_value);
  found.wine = find_on_path("wine", path_value);
  return found;
}

const RunnerAvailability& runner_availability() {
  // A function-local static: initialised once, concurrent first calls wait.
  static const RunnerAvailability found = find_runners(platform::get_env("PATH"));
  return found;
}

}  // namespace ludorin

#pragma once
// Finding programs on the search path, and the one-time search for the
// runners that start Windows programs on Linux.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace ludorin {

// The folders of a PATH value by the rules of `os`: on Linux split at
// every ":"; on Windows at every ";" outside double quotes, the quotes
// removed (a quoted folder may hold a ";"). An empty element stays empty.
std::vector<std::string> split_search_path(std::string_view path_value, platform::Os os);

// The first folder of `path_value` (nullopt: PATH is not set) holding a
// regular file `name`, links followed; folders of that name are passed
// over. An empty element stands for the current directory. No extension is
// added and execute permission is not checked.
std::optional<std::filesystem::path> find_on_path(std::string_view name,
                                                  const std::optional<std::string>& path_value,
                                                  platform::Os os);
// The same with this process's PATH on this system.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

struct RunnerAvailability {
  std::optional<std::filesystem::path> umu_run;
  std::optional<std::filesystem::path> wine;
  bool operator==(const RunnerAvailability&) const = default;
};

// Looks up "umu-run", then "wine", in `path_value`.
RunnerAvailability find_runners(const std::optional<std::string>& path_value, platform::Os os);

// find_runners on this process's PATH, computed on first use and kept until
// the program ends (a runner installed meanwhile counts after a restart).
// Safe from any thread.
const RunnerAvailability& runner_availability();

}  // namespace ludorin

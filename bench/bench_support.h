#pragma once
// What the whole-tree benchmarks share: a scratch folder and wall time.

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace ludorin::bench {

// A new, empty folder below the system's temporary folder, named after the
// benchmark ("ludorin-<name>-bench-XXXXXX").
inline std::filesystem::path make_temp_root(std::string_view name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("ludorin-" + std::string(name) + "-bench-XXXXXX")).string();
  return ::mkdtemp(pattern.data());
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace ludorin::bench

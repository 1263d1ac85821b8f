#pragma once
// Projects on disk and what a scan made of them, for the scan tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/scan.h"
#include "support/temp_dir.h"

namespace ludorin::test {

// A manifest with this id (and name, else the id) in `dir`.
inline void project(const std::filesystem::path& dir, std::string_view id, std::string_view name = {}) {
  write_text(dir / "ludorin.toml", "id = '" + std::string(id) + "'\nname = '" +
                                       std::string(name.empty() ? id : name) + "'\n");
}

inline std::vector<std::string> ids(const std::vector<LibraryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

inline std::vector<LibraryEntry> scan(const std::filesystem::path& folder, std::uint64_t depth) {
  std::vector<LibraryEntry> out;
  scan_folder(folder, depth, out);
  return out;
}

}  // namespace ludorin::test

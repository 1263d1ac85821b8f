#pragma once
// A library entry with a Windows launch target only.

#include <filesystem>
#include <utility>

#include "library/library_entry.h"

namespace ludorin::test {

inline LibraryEntry windows_entry(const std::filesystem::path& dir, LaunchTarget target) {
  LibraryEntry e;
  e.id = "stern";
  e.name = "Stern";
  e.dir = dir;
  e.windows = std::move(target);
  return e;
}

}  // namespace ludorin::test

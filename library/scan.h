#pragma once
// The library scan: install folder, library folders, hand-added programs.

#include <vector>

#include "core/config.h"
#include "library/library_entry.h"

namespace ludorin {

// Builds the sorted, de-duplicated library from a copy of the settings.
std::vector<LibraryEntry> scan_library(const Config& config);

}  // namespace ludorin

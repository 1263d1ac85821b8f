#include "library/scan.h"

namespace ludorin {

std::vector<LibraryEntry> scan_library(const Config&) { return {}; }

}  // namespace ludorin

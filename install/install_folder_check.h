#pragma once
// The install folder is checked before anything is downloaded for it, so a
// mistyped or read-only folder is said at once and not after the transfer.

#include <filesystem>

#include "platform/error.h"

namespace ludorin {

// Creates the folder when missing and proves it writable with a file that
// is removed again. Every error names the folder:
// "Installationsordner {path} …".
Status check_install_folder(const std::filesystem::path& folder);

}  // namespace ludorin

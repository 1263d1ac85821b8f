#pragma once
// What the release reader refuses beyond the format: names that would land
// two release files on one file, or on a device, on the system that
// installs them.

#include "platform/error.h"
#include "platform/system.h"
#include "server/release.h"

namespace ludorin {

// The id (check_release_id) and, per build, every path listed once:
// "Pfad doppelt im Release: {path}". For Windows also no two paths that
// differ only in case or trailing dots and spaces ("Pfade im Release
// benennen unter Windows dieselbe Datei: {a} und {b}") and no device name
// in any component of a file or the exe ("Gerätename im Release-Pfad:
// {path}"). Paths the release path rule refuses are left to it.
Status check_release_names(const Release& release, platform::Os os);

}  // namespace ludorin

#pragma once
// Whether and how an entry runs on this system.

#include <string_view>

#include "core/config.h"
#include "launch/runners.h"
#include "library/library_entry.h"
#include "platform/system.h"

namespace ludorin {

// In this order; the first three allow a start.
enum class LaunchStatus { Native, Proton, Wine, RunnerMissing, Unavailable };

using platform::kThisOs;
using platform::Os;

// "Nativ", "Proton", "Wine", "Proton/Wine fehlt", "Nicht verfügbar".
std::string_view launch_status_label(LaunchStatus status);
// The sentence the details panel shows after the label.
std::string_view launch_status_explanation(LaunchStatus status);
// The value's own name ("Native", "RunnerMissing", ...), for scripts.
std::string_view launch_status_name(LaunchStatus status);
bool allows_start(LaunchStatus status);

// The decision for a given system. On Linux a linux target wins; a
// Windows-only entry runs through the runner `runner` chooses. Auto takes
// umu-run, else wine; Umu and Wine insist on their own runner and give
// RunnerMissing when it was not found, so the start stays disabled instead
// of failing.
LaunchStatus launch_status(const LibraryEntry& entry, Os os, LinuxRunner runner,
                           const RunnerAvailability& runners);

// The decision for this system with the runners found on PATH.
LaunchStatus launch_status(const LibraryEntry& entry, LinuxRunner runner);

}  // namespace ludorin

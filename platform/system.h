#pragma once
// Which operating system this program is built for, as a value. Logic takes
// it as a parameter instead of branching at compile time, so the rules of
// both systems run in the tests of either.

#include <string_view>

namespace ludorin::platform {

enum class Os { Windows, Linux };

#ifdef _WIN32
inline constexpr Os kThisOs = Os::Windows;
#else
inline constexpr Os kThisOs = Os::Linux;
#endif

// The key manifests and releases use for the system's builds and launch
// targets.
constexpr std::string_view os_key(Os os) { return os == Os::Windows ? "windows" : "linux"; }

// What separates the folders of the search path PATH.
constexpr char path_list_separator(Os os) { return os == Os::Windows ? ';' : ':'; }

}  // namespace ludorin::platform

#pragma once
// What the install's copies share: the size of a read, and the cause given
// when a file does not hold the content it is taken for.

#include <cstddef>
#include <string_view>

namespace ludorin {

inline constexpr std::size_t kInstallCopyBlock = 256 * 1024;
inline constexpr std::string_view kContentChanged = "Inhalt passt nicht zur Prüfsumme des Releases";

}  // namespace ludorin

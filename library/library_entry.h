#pragma once
// One item of the library and where it came from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/entry_kind.h"
#include "library/manifest.h"

namespace ludorin {

enum class EntrySource { ProjectFolder, Installed, Manual };

// "Projektordner", "Vom Ludorin installiert", "Manuell hinzugefügt".
std::string_view entry_source_label(EntrySource source);

struct LibraryEntry {
  std::string id;
  std::string name;
  std::string version;
  std::string description;
  std::filesystem::path dir;
  std::optional<std::filesystem::path> manifest;
  std::optional<LaunchTarget> windows;
  std::optional<LaunchTarget> linux;
  std::optional<UpdateSource> update;
  EntryKind kind = EntryKind::Game;
  EntrySource source = EntrySource::Manual;
  bool operator==(const LibraryEntry&) const = default;
};

}  // namespace ludorin

#pragma once
// What the library tab remembers between frames: the user's search, filter
// and selection.

#include <optional>
#include <string>

namespace ludorin {

enum class LibraryFilter { All, Games, Programs };

struct LibraryViewState {
  std::string search_text;
  LibraryFilter filter = LibraryFilter::All;
  std::optional<std::string> selected;  // entry id
};

}  // namespace ludorin

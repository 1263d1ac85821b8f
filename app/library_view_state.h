#pragma once
// What the library tab remembers between frames: the user's search, filter
// and selection.

#include <optional>
#include <string>

namespace ludorin {

enum class LibraryFilter { All, Games, Programs };

// "Deinstallieren" was clicked and waits for its answer.
struct UninstallQuestion {
  std::string id;
  std::string name;
  bool operator==(const UninstallQuestion&) const = default;
};

struct LibraryViewState {
  std::string search_text;
  LibraryFilter filter = LibraryFilter::All;
  std::optional<std::string> selected;  // entry id
  // The keyboard moved the selection: the list scrolls it into view once.
  bool scroll_to_selected = false;
  std::optional<UninstallQuestion> uninstall_question;
};

}  // namespace ludorin

#pragma once
// The library list's rows, kept between frames and rebuilt only when what
// they show changes: the library, the search text, the filter, the running
// set or the update statuses. A frame with 10,000 entries then costs what one
// with 10 does.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "app/library_view.h"

namespace ludorin {

class LibraryList {
 public:
  // The rows for App's current state.
  const LibraryListView& view(const App& app);
  // How often the rows were built; the tests read it.
  std::uint64_t rebuilds() const { return rebuilds_; }

 private:
  struct Inputs {
    std::uint64_t library_generation = 0;
    bool scanning = false;
    std::string search_text;
    LibraryFilter filter = LibraryFilter::All;
    std::set<std::string> running;
    std::set<std::string> updates;
    bool operator==(const Inputs&) const = default;
  };
  static Inputs inputs_of(const App& app);

  std::optional<Inputs> built_for_;
  LibraryListView view_;
  std::uint64_t rebuilds_ = 0;
};

}  // namespace ludorin

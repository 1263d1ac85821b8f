#include "app/library_list.h"

#include "app/app.h"

namespace ludorin {

LibraryList::Inputs LibraryList::inputs_of(const App& app) {
  Inputs in;
  in.library_generation = app.library_generation();
  in.scanning = app.scan_running();
  in.search_text = app.library_view_state().search_text;
  in.filter = app.library_view_state().filter;
  in.running = running_set(app);
  in.updates = ids_with_update(app);
  return in;
}

const LibraryListView& LibraryList::view(const App& app) {
  Inputs now = inputs_of(app);
  if (built_for_ != now) {
    view_ = library_list_view(app, now.running, now.updates);
    built_for_ = std::move(now);
    ++rebuilds_;
  }
  return view_;
}

}  // namespace ludorin

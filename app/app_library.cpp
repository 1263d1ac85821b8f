// Library actions of App: starting programs, opening folders, removing
// hand-added entries.
#include "app/app.h"

namespace ludorin {

void App::start_entry(const LibraryEntry&) {}
void App::open_folder(const LibraryEntry&) {}
void App::remove_manual_entry(const std::string&) {}

}  // namespace ludorin

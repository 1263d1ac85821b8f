#pragma once
// Library entries as the views get them, for tests that need only an id
// and a version.

#include <string>
#include <utility>

#include "library/library_entry.h"

namespace ludorin::test {

inline LibraryEntry installed(std::string id, std::string version,
                              EntrySource source = EntrySource::Installed) {
  LibraryEntry e;
  e.id = id;
  e.name = std::move(id);
  e.version = std::move(version);
  e.source = source;
  return e;
}

}  // namespace ludorin::test

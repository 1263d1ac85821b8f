/*
 * Gives the German label for an entry's source, and an empty text for a value outside the enum.
 */
#include "library/library_entry.h"

namespace ludorin {

std::string_view entry_source_label(EntrySource source) {
  switch (source) {
    case EntrySource::ProjectFolder: return "Projektordner";
    case EntrySource::Installed: return "Vom Ludorin installiert";
    case EntrySource::Manual: return "Manuell hinzugefügt";
  }
  return "";
}

}  // namespace ludorin

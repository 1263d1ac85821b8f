#pragma once
// Renders the files a server publishes, in the forms the program reads.

#include <string>

#include "server/catalog.h"
#include "server/release.h"
#include "tool/catalog_extras.h"

namespace ludorin::tool {

// latest.json, indented, keys in the order of the format.
std::string render_release(const Release& release);
// catalog.json, indented; the members the program does not read follow the
// known ones, as they were written.
std::string render_catalog(const Catalog& catalog, const CatalogExtras& extras = {});

}  // namespace ludorin::tool

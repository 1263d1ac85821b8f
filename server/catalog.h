#pragma once
// "catalog.json": the games and programs a server offers.

#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "core/entry_kind.h"
#include "platform/error.h"

namespace ludorin {

struct CatalogEntry {
  std::string id;
  std::string name;
  std::string version;
  EntryKind kind = EntryKind::Game;
  std::string description;
  std::vector<std::string> platforms;
  bool operator==(const CatalogEntry&) const = default;
};

struct Catalog {
  std::vector<CatalogEntry> games;  // in file order
  bool operator==(const Catalog&) const = default;
};

// The same strict rules and texts as the release manifest; one bad entry
// fails the whole catalog.
Result<Catalog> parse_catalog(std::string_view text);

// The result of refreshing one server.
struct ServerCatalog {
  std::string server;  // exactly as configured
  tl::expected<std::vector<CatalogEntry>, std::string> result;  // or the error chain
};

}  // namespace ludorin

#pragma once
// The members of catalog.json that the program does not read. publish keeps
// them as the raw JSON text they were written as, so whatever a publisher
// added by hand survives the next publish unchanged.

#include <string>
#include <string_view>
#include <vector>

namespace ludorin::tool {

struct RawMember {
  std::string key;    // unescaped
  std::string value;  // the value's JSON text exactly as in the file
  bool operator==(const RawMember&) const = default;
};

struct CatalogExtras {
  std::vector<RawMember> top;                   // beside "games"
  std::vector<std::vector<RawMember>> entries;  // one list per entry of "games", in file order
  bool operator==(const CatalogExtras&) const = default;
};

// `text` must be a catalog that parse_catalog accepted: this only walks its
// structure and checks nothing.
CatalogExtras catalog_extras(std::string_view text);

}  // namespace ludorin::tool

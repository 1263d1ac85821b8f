/*
 * Parses the JSON catalog with readers that describe each record as a table of fields.
 * parse_catalog passes the text and a CatalogReader to json::read; its games_ reader handles the
 * list, using CatalogEntryReader for the entries.
 */
#include "server/catalog.h"

#include "core/json_reader.h"
#include "server/release.h"

namespace ludorin {

namespace {

class CatalogEntryReader final : public json::RecordReader<CatalogEntry, CatalogEntryReader> {
 public:
  // fields() runs before the member readers are constructed; it can, being static and naming them
  // only through member pointers.
  CatalogEntryReader() : RecordReader("struct CatalogEntry", fields()) {}

 private:
  static Fields fields() {
    using S = CatalogEntryReader;
    using E = CatalogEntry;
    // Each row ties a JSON key to the reader for its value and the member that receives it, so a
    // new member needs a row here.
    static constexpr Field kFields[] = {
        {"id", true, bind<&S::text_, &E::id>},
        {"name", true, bind<&S::text_, &E::name>},
        {"version", true, bind<&S::text_, &E::version>},
        {"kind", false, bind<&S::kind_, &E::kind>},
        {"description", false, bind<&S::text_, &E::description>},
        {"platforms", false, bind<&S::platforms_, &E::platforms>},
    };
    return kFields;
  }
  json::StringReader text_;
  EntryKindReader kind_;
  json::StringArrayReader platforms_;
};

class CatalogReader final : public json::RecordReader<Catalog, CatalogReader> {
 public:
  CatalogReader() : RecordReader("struct Catalog", fields()) {}

 private:
  static Fields fields() {
    static constexpr Field kFields[] = {{"games", true, bind<&CatalogReader::games_, &Catalog::games>}};
    return kFields;
  }
  json::ArrayReader<CatalogEntry, CatalogEntryReader> games_;
};

}  // namespace

Result<Catalog> parse_catalog(std::string_view text) {
  Catalog catalog;
  CatalogReader reader;
  // On failure the partly filled catalog is dropped and only the error is returned.
  if (auto read = json::read(text, reader.into(catalog)); !read) return fail(read.error());
  return catalog;
}

}  // namespace ludorin

#include "server/catalog.h"

#include "core/json_reader.h"
#include "server/release.h"

namespace ludorin {

namespace {

class CatalogEntryReader final : public json::RecordReader<CatalogEntry> {
 public:
  CatalogEntryReader()
      : RecordReader("struct CatalogEntry", {{"id", true},
                                             {"name", true},
                                             {"version", true},
                                             {"kind", false},
                                             {"description", false},
                                             {"platforms", false}}) {}

 private:
  json::Sink& field(std::size_t index, CatalogEntry& e) override {
    switch (index) {
      case 0: return text_.into(e.id);
      case 1: return text_.into(e.name);
      case 2: return text_.into(e.version);
      case 3: return kind_.into(e.kind);
      case 4: return text_.into(e.description);
      default: return platforms_.into(e.platforms);
    }
  }
  json::StringReader text_;
  EntryKindReader kind_;
  json::StringArrayReader platforms_;
};

class CatalogReader final : public json::RecordReader<Catalog> {
 public:
  CatalogReader() : RecordReader("struct Catalog", {{"games", true}}) {}

 private:
  json::Sink& field(std::size_t, Catalog& catalog) override { return games_.into(catalog.games); }
  json::ArrayReader<CatalogEntry, CatalogEntryReader> games_;
};

}  // namespace

Result<Catalog> parse_catalog(std::string_view text) {
  Catalog catalog;
  CatalogReader reader;
  if (auto read = json::read(text, reader.into(catalog)); !read) return fail(read.error());
  return catalog;
}

}  // namespace ludorin

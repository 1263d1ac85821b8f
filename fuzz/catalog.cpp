// "catalog.json" from a server: any text is read without harm, and a catalog
// that was read is published by ludorin-tool's writer so that it reads back
// the same.
#include "fuzz/check.h"
#include "server/catalog.h"
#include "tool/manifest_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto catalog = parse_catalog(fuzz::text_of(data, size));
  if (!catalog) return 0;
  const std::string written = tool::render_catalog(*catalog);
  auto again = parse_catalog(written);
  if (!again) fuzz::finding("the written catalog is not readable", written, again.error().text());
  fuzz::check(*again == *catalog, "the written catalog reads back different", written);
  fuzz::check(tool::render_catalog(*again) == written, "writing the catalog twice differs", written);
  return 0;
}

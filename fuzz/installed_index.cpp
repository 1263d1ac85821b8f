// "files.json" of an installed version: any text is read without harm, and
// an index that was read is written so that it reads back the same.
#include "fuzz/check.h"
#include "install/installed_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto index = parse_installed_index(fuzz::text_of(data, size));
  if (!index) return 0;
  const std::string written = render_installed_index(*index);
  auto again = parse_installed_index(written);
  if (!again) fuzz::finding("the written index is not readable", written, again.error().text());
  fuzz::check(*again == *index, "the written index reads back different", written);
  fuzz::check(render_installed_index(*again) == written, "writing the index twice differs", written);
  return 0;
}

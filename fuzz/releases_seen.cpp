// "releases_seen.json": any text is read without harm, and a memory that
// was read is written so that reading the written text gives the same one.
#include "fuzz/check.h"
#include "server/releases_seen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto seen = parse_releases_seen(fuzz::text_of(data, size));
  if (!seen) return 0;
  const std::string written = render_releases_seen(*seen);
  auto again = parse_releases_seen(written);
  if (!again) fuzz::finding("the written release memory is not readable", written, again.error().text());
  fuzz::check(*again == *seen, "the written release memory reads back different", written);
  return 0;
}

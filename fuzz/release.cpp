// "latest.json" from a server: any text is read without harm, and a release
// that was read is published by ludorin-tool's writer so that it reads back
// the same.
#include "fuzz/check.h"
#include "server/release.h"
#include "tool/manifest_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto release = parse_release(fuzz::text_of(data, size));
  if (!release) return 0;
  const std::string written = tool::render_release(*release);
  auto again = parse_release(written);
  if (!again) fuzz::finding("the written release is not readable", written, again.error().text());
  fuzz::check(*again == *release, "the written release reads back different", written);
  fuzz::check(tool::render_release(*again) == written, "writing the release twice differs", written);
  return 0;
}

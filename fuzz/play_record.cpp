// A watcher's play record: any text is read without harm, and a record that
// was read is written so that reading the written text gives the same one.
#include "fuzz/check.h"
#include "launch/play_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto record = parse_play_record(fuzz::text_of(data, size));
  if (!record) return 0;
  const std::string written = render_play_record(*record);
  auto again = parse_play_record(written);
  if (!again) fuzz::finding("the written play record is not readable", written, again.error().text());
  fuzz::check(*again == *record, "the written play record reads back different", written);
  return 0;
}

// "queue.json": any text is read without harm, and a queue that was read is
// written so that reading the written text gives the same jobs.
#include "download/queue_file.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto jobs = parse_queue(fuzz::text_of(data, size));
  if (!jobs) return 0;
  const std::string written = render_queue(*jobs);
  auto again = parse_queue(written);
  if (!again) fuzz::finding("the written queue is not readable", written, again.error().text());
  fuzz::check(*again == *jobs, "the written queue reads back different", written);
  fuzz::check(render_queue(*again) == written, "the queue is written differently the second time", written);
  return 0;
}

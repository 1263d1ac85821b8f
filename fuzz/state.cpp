// "state.json": any text is read without harm, and a state that was read is
// written so that reading the written text gives the same state. (The text
// itself may differ from one writing to the next: play statistics follow the
// hash map's order.)
#include "core/state.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  auto state = parse_state(fuzz::text_of(data, size));
  if (!state) return 0;
  const std::string written = render_state(*state);
  auto again = parse_state(written);
  if (!again) fuzz::finding("the written state is not readable", written, again.error().text());
  fuzz::check(*again == *state, "the written state reads back different", written);
  return 0;
}

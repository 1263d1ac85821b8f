// "config.toml": any text is read without harm, and settings that were read
// can be saved: written so that they read back the same, written the same
// way again.
#include "core/config.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  // Defaults such as the install folder are made from the data directory.
  const std::filesystem::path data_dir = "/fuzz/ludorin";
  auto config = parse_config(fuzz::text_of(data, size), data_dir);
  if (!config) return 0;
  auto written = render_config(*config);
  if (!written) fuzz::finding("settings that were read cannot be written", written.error().text());
  auto again = parse_config(*written, data_dir);
  if (!again) fuzz::finding("the written settings are not readable", *written);
  fuzz::check(*again == *config, "the written settings read back different", *written);
  auto twice = render_config(*again);
  fuzz::check(twice && *twice == *written, "writing the settings twice differs", *written,
              twice ? std::string_view(*twice) : std::string_view(twice.error().text()));
  return 0;
}

// The names a release may hold: the first line is the id, the second the
// exe, every further line a file path. Whatever the reader refuses on Linux
// it refuses on Windows too, and what Windows accepts lands on distinct
// files there, none of them a device.
#include <set>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "server/release_paths.h"
#include "server/safe_path.h"
#include "server/windows_names.h"
#include "platform/utf8_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  const std::string_view text = fuzz::text_of(data, size);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2) return 0;
  Release release;
  release.id = lines[0];
  PlatformBuild build;
  build.exe = lines[1];
  for (std::size_t i = 2; i < lines.size(); ++i) build.files.push_back({lines[i], 0, std::string(64, '0')});
  release.platforms["windows"] = build;

  const bool on_linux = check_release_names(release, platform::Os::Linux).has_value();
  const bool on_windows = check_release_names(release, platform::Os::Windows).has_value();
  fuzz::check(on_linux || !on_windows, "Windows accepts what Linux refuses", text);
  if (!on_windows) return 0;
  fuzz::check(!release.id.ends_with(".old") && !release.id.ends_with(".staging") && !release.id.ends_with(".swap"),
              "an id naming a working folder passed", release.id);
  std::set<std::string> keys;
  for (const FileEntry& file : build.files) {
    auto rel = safe_relative_path(file.path);
    if (!rel) continue;
    std::string key;
    for (const auto& part : *rel) {
      const std::string name = platform::utf8_text(part);
      fuzz::check(!is_windows_device_name(name), "a device name passed", file.path);
      key += windows_name_key(name) + '/';
    }
    fuzz::check(keys.insert(key).second, "two paths for one Windows file passed", file.path);
  }
  return 0;
}

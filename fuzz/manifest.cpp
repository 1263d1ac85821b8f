// "ludorin.toml" in a project folder: any text is read without harm, every
// text of an accepted manifest is UTF-8, and its id is empty only when the
// name gives no id. The reader takes a file, so each input goes through one
// in-memory file.
#include <sys/mman.h>
#include <unistd.h>
#include <utf8.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "library/manifest.h"

namespace {

struct MemoryFile {
  MemoryFile() : fd(::memfd_create("ludorin.toml", 0)), path("/proc/self/fd/" + std::to_string(fd)) {
    ludorin::fuzz::check(fd >= 0, "memfd_create failed");
  }
  void hold(const std::uint8_t* data, std::size_t size) {
    ludorin::fuzz::check(::ftruncate(fd, 0) == 0 &&
                             ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
                         "cannot write the in-memory file");
  }
  int fd;
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  static MemoryFile file;
  file.hold(data, size);
  auto manifest = load_manifest(file.path);
  if (!manifest) return 0;
  fuzz::check(!manifest->id.empty() || slugify(manifest->name).empty(),
              "an accepted manifest has an empty id", manifest->name);
  auto utf8_text = [](std::string_view s) { return utf8::is_valid(s.begin(), s.end()); };
  std::vector<std::string_view> texts = {manifest->id, manifest->name, manifest->version,
                                         manifest->description};
  if (manifest->update) texts.push_back(manifest->update->server);
  for (const auto* target : {&manifest->launch.windows, &manifest->launch.linux}) {
    if (!*target) continue;
    texts.push_back((*target)->exe.native());
    if ((*target)->workdir) texts.push_back((*target)->workdir->native());
    for (const auto& arg : (*target)->args) texts.push_back(arg);
    for (const auto& [key, value] : (*target)->env) {
      texts.push_back(key);
      texts.push_back(value);
    }
  }
  for (std::string_view text : texts)
    fuzz::check(utf8_text(text), "an accepted manifest holds a text that is not UTF-8", text);
  return 0;
}

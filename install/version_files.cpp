/*
 * Gathers paths by recursing through open directory handles, opening each subfolder from its
 * parent's handle, not by full path. The prefix grows with the depth: file "c.bin" under prefix
 * "a/b" is added as "a/b/c.bin".
 */
#include "install/version_files.h"

#include "platform/utf8_path.h"

namespace ludorin {

void list_regular_files(const platform::DirHandle& dir, const std::filesystem::path& prefix,
                        std::vector<std::filesystem::path>& out) {
  auto entries = dir.entries();
  if (!entries) return;
  for (const platform::DirEntry& entry : *entries) {
    if (entry.kind == platform::DirEntry::Kind::File) {
      out.push_back(platform::join_utf8(prefix, entry.name));
    } else if (entry.kind == platform::DirEntry::Kind::Dir) {
      if (auto child = dir.open_child(entry.name))
        list_regular_files(*child, platform::join_utf8(prefix, entry.name), out);
    }
  }
}

}  // namespace ludorin

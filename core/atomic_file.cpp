#include "core/atomic_file.h"

#include <system_error>

#include "platform/durable_file.h"

namespace ludorin {

namespace fs = std::filesystem;

fs::path temporary_sibling(const fs::path& path) {
  fs::path tmp = path;
  tmp.replace_extension("tmp");
  return tmp;
}

Status write_file_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path parent = path.parent_path();
  std::error_code ec;
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail(os_error_text(ec));
  }
  const fs::path tmp = temporary_sibling(path);
  // The flush before the rename makes sure a crash cannot leave the target
  // empty or half written: it is either the old file or the new one.
  if (auto written = platform::write_file_synced(tmp, bytes); !written) return written;
  return platform::rename_durably(tmp, path);
}

}  // namespace ludorin

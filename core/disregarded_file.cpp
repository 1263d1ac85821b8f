#include "core/disregarded_file.h"

#include <system_error>

#include "core/atomic_file.h"
#include "core/read_file.h"

namespace ludorin {

namespace fs = std::filesystem;

Status DisregardedFile::preserve(const fs::path& path) {
  if (!pending_.load()) return {};
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    pending_.store(false);  // nothing left to keep
    return {};
  }
  auto bytes = read_file(path);
  if (!bytes) return fail(bytes.error());
  fs::path broken = path;
  broken += ".broken";
  // Written like the file that replaces it, flushed before the rename, so a
  // power cut right after the save cannot leave the kept copy empty while
  // the original is already gone.
  if (auto kept = write_file_atomic(broken, *bytes); !kept) return kept;
  pending_.store(false);
  return {};
}

}  // namespace ludorin

#include "core/disregarded_file.h"

#include <system_error>

namespace ludorin {

namespace fs = std::filesystem;

Status DisregardedFile::preserve(const fs::path& path) {
  if (!pending_.load()) return {};
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) {
    pending_.store(false);  // nothing left to keep
    return {};
  }
  fs::path broken = path;
  broken += ".broken";
  fs::copy_file(path, broken, fs::copy_options::overwrite_existing, ec);
  if (ec) return fail(os_error_text(ec));
  pending_.store(false);
  return {};
}

DisregardedFile& disregarded_config_file() {
  static DisregardedFile file;
  return file;
}

DisregardedFile& disregarded_state_file() {
  static DisregardedFile file;
  return file;
}

}  // namespace ludorin

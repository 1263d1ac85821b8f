#include "download/object_store.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/saturating.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

fs::path job_folder(const fs::path& downloads_dir, std::string_view id) {
  return platform::join_utf8(downloads_dir, id);
}

fs::path object_path(const fs::path& job_folder, const FileEntry& entry) { return job_folder / entry.sha256; }

fs::path partial_path(const fs::path& job_folder, const FileEntry& entry) {
  return job_folder / (entry.sha256 + ".part");
}

fs::path job_lock_path(const fs::path& job_folder) { return job_folder / "lock"; }

std::uint64_t present_bytes(const std::vector<FileEntry>& files, const fs::path& job_folder) {
  std::uint64_t total = 0;
  for (const FileEntry& entry : files) {
    std::error_code ec;
    if (fs::is_regular_file(object_path(job_folder, entry), ec)) {
      total = saturating_add(total, entry.size);
      continue;
    }
    const std::uint64_t partial = fs::file_size(partial_path(job_folder, entry), ec);
    if (!ec) total = saturating_add(total, std::min(partial, entry.size));
  }
  return total;
}

void remove_job_folder(const fs::path& job_folder) {
  std::error_code ec;
  fs::remove_all(job_folder, ec);
}

void remove_released_job_folder(const fs::path& job_folder) {
  std::error_code ec;
  fs::remove(job_folder, ec);  // only an empty folder
}

}  // namespace ludorin

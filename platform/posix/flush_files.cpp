/*
 * Syncs a lone file by itself, but several with one sync of the file system that holds the folder.
 */
#include "platform/flush_files.h"

#include "platform/file_copy.h"

namespace ludorin::platform {

Status flush_files(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return {};
  if (files.size() == 1) return sync_file(files.front());
  return sync_file_system(folder);
}

}  // namespace ludorin::platform

#include "platform/flush_files.h"

#include "platform/file_copy.h"

namespace ludorin::platform {

// Flushing a whole volume needs an administrator; one flush per file works
// for everybody and touches nothing else.
Status flush_files(const std::filesystem::path&, const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files)
    if (auto flushed = sync_file(file); !flushed) return flushed;
  return {};
}

}  // namespace ludorin::platform

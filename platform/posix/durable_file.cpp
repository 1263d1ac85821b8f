#include "platform/durable_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/flush_files.h"
#include "platform/write_all.h"

namespace ludorin::platform {

Status write_file_synced(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  if (auto written = write_all(fd, bytes); !written) {
    ::close(fd);
    return written;
  }
  return sync_and_close(fd);
}

Status rename_durably(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(os_error_text(errno));
  // The rename has already happened here, so a failed folder sync is not reported.
  sync_folder(to.parent_path());
  return {};
}

void sync_folder(const std::filesystem::path& folder) { (void)flush_folder_entries(folder.empty() ? "." : folder); }

}  // namespace ludorin::platform

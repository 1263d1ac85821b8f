#pragma once
#include <filesystem>
#include <string_view>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

// A file written at its end: opened (created when missing) so that every
// write lands after what is already there.
class AppendFile {
 public:
  // A link at `path` is never followed and anything but a regular file
  // (a pipe, a device, a folder) is refused without waiting for it.
  // Errors carry the system's description only.
  static Result<AppendFile> open(const std::filesystem::path& path);


  Status write(std::string_view bytes);
  // Asks the system to start writing what was written so far to the disk,
  // without waiting for it; a hint, so failures are ignored.
  void start_writeback();

 private:
  explicit AppendFile(NativeHandle handle) : handle_(handle) {}
  OwnedHandle handle_;  // closed without syncing
};

}  // namespace ludorin::platform

#pragma once
// Advisory locks between processes: a lock file that every cooperating
// process locks before it works in the folder the file lies in. The lock
// goes with the descriptor, so a process that dies releases it.

#include <filesystem>
#include <optional>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

class FileLock {
 public:
  // Locks `path` (created when missing) for this holder alone, without
  // waiting. Nullopt when another holder has it, in this process or
  // another; errors carry the system's description only.
  static Result<std::optional<FileLock>> try_lock(const std::filesystem::path& path);
  // Locks `path` (created when missing), waiting while another holder has
  // it. For short read-modify-write turns that every holder keeps brief.
  static Result<FileLock> lock(const std::filesystem::path& path);


 private:
  explicit FileLock(NativeHandle handle) : handle_(handle) {}
  static Result<std::optional<FileLock>> take(const std::filesystem::path& path, bool wait);
  // Closing it releases the lock; the file stays.
  OwnedHandle handle_;
};

}  // namespace ludorin::platform

#pragma once
// Advisory locks between processes: a lock file that every cooperating
// process locks before it works in the folder the file lies in. The lock
// goes with the descriptor, so a process that dies releases it.

#include <filesystem>
#include <optional>

#include "core/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

class FileLock {
 public:
  // Locks `path` (created when missing) for this holder alone, without
  // waiting. Nullopt when another holder has it, in this process or
  // another; errors carry the system's description only.
  static Result<std::optional<FileLock>> try_lock(const std::filesystem::path& path);
  // The same, waiting for another holder to let go: for locks that are
  // only ever held for a short read and write.
  static Result<FileLock> lock(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  // Releases the lock; the file stays.
  ~FileLock();

 private:
  explicit FileLock(NativeHandle handle) : handle_(handle) {}
  NativeHandle handle_;
};

}  // namespace ludorin::platform

#pragma once
// Files that are created, never opened: whatever already exists at the name
// (a file, a link planted there) is left alone and reported.

#include <filesystem>
#include <string_view>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

class NewFile {
 public:
  // Creates `path` with `mode` (less the umask; Windows has no modes and
  // the file takes its folder's access rules). Fails when anything exists
  // there; errors carry the system's description only.
  static Result<NewFile> create(const std::filesystem::path& path, unsigned mode);
  // Creates "<folder>/<prefix><n>" for the first n that is free.
  static Result<NewFile> create_unique(const std::filesystem::path& folder, std::string_view prefix,
                                       unsigned mode);


  const std::filesystem::path& path() const { return path_; }
  Status write(std::string_view bytes);
  // Flushes the content to stable storage and closes the file.
  Status sync_and_close();

 private:
  NewFile(NativeHandle handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  OwnedHandle handle_;  // closed without syncing when the file goes; it stays
  std::filesystem::path path_;
};

}  // namespace ludorin::platform

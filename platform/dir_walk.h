#pragma once
// Walking folder trees through open folder handles: on Linux every name is
// looked up relative to a folder that is already open, so a deep tree costs
// one short lookup per name instead of resolving a full path from the root
// each time. Windows has no such lookup in its documented calls; there a
// handle keeps the folder's full path.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

struct DirEntry {
  // A link is a link, whatever it points to; on Windows that is every
  // reparse point that stands for another name (symbolic link, junction).
  enum class Kind { Dir, File, Link, Other };
  // Linux: the bytes the system gives, not converted. Windows: the UTF-16
  // name as UTF-8, what cannot be converted replaced.
  std::string name;
  Kind kind;
};

// An open folder. The handle needs only search permission on the folder;
// listing it needs read permission as well.
class DirHandle {
 public:
  // Links are followed, on the way and at the folder itself.
  static Result<DirHandle> open(const std::filesystem::path& path);


  // A folder directly inside this one; a link, even to a folder, is refused.
  Result<DirHandle> open_child(std::string_view name) const;

  // The entries in the order the system lists them, without "." and "..".
  Result<std::vector<DirEntry>> entries() const;

  // Whether `relative` (a name, or names joined by "/", UTF-8 on Windows) leads to a regular
  // file, links followed; every failure counts as "no".
  bool leads_to_file(std::string_view relative) const;

  // The whole content of the regular file at `relative`, links followed.
  // Anything else (a folder, a pipe, a device) is an error, and opening it
  // never blocks.
  Result<std::string> read_file_at(std::string_view relative) const;

 private:
  DirHandle(NativeHandle handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  OwnedHandle handle_;          // Linux only
  std::filesystem::path path_;  // Windows only
};

}  // namespace ludorin::platform

#pragma once
// A regular file read piece by piece, from any position. Like the whole-file
// readers, it refuses anything but a regular file before reading, so a FIFO
// or a device placed where a file is expected cannot block or flood it.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

// Whether a link at the file's own name is followed; a refused link fails
// the open like any other non-regular file.
enum class Links { Follow, Refuse };

class InputFile {
 public:
  // Errors carry the system's description only.
  static Result<InputFile> open(const std::filesystem::path& path, Links links = Links::Follow);
  // `relative` below `folder`, with no link followed on the way from the
  // folder down nor at the file itself: what a version folder holds is
  // read, never what a link in it leads to.
  static Result<InputFile> open_below(const std::filesystem::path& folder, const std::filesystem::path& relative);


  // The permission bits (Windows: 0666, it has no modes).
  unsigned permissions() const;
  // Moves the read position to `offset` bytes from the start.
  Status seek(std::uint64_t offset);
  // Up to `size` bytes; 0 at the end of the file.
  Result<std::size_t> read(char* buffer, std::size_t size);

 private:
  explicit InputFile(NativeHandle handle) : handle_(handle) {}
  OwnedHandle handle_;
};

}  // namespace ludorin::platform

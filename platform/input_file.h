#pragma once
// A regular file read piece by piece, from any position. Like the whole-file
// readers, it refuses anything but a regular file before reading, so a FIFO
// or a device placed where a file is expected cannot block or flood it.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/error.h"
#include "platform/native_handle.h"

namespace ludorin::platform {

class InputFile {
 public:
  // Links are followed. Errors carry the system's description only.
  static Result<InputFile> open(const std::filesystem::path& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  // Moves the read position to `offset` bytes from the start.
  Status seek(std::uint64_t offset);
  // Up to `size` bytes; 0 at the end of the file.
  Result<std::size_t> read(char* buffer, std::size_t size);

 private:
  explicit InputFile(NativeHandle handle) : handle_(handle) {}
  NativeHandle handle_;
};

}  // namespace ludorin::platform

#pragma once
// SHA-256 through OpenSSL (it uses the CPU's SHA instructions), fed in
// pieces so large files stream through a small buffer.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace ludorin {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(const void* data, std::size_t size);
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  // The digest; the object must not be used afterwards.
  std::array<unsigned char, 32> finish();
  // The digest as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  struct Context;
  Context* ctx_;
};

std::string sha256_hex(std::string_view bytes);

// Digest and size of a whole file, read in blocks; the error carries the
// system's description.
struct FileDigest {
  std::string sha256;
  std::uint64_t size = 0;
};
Result<FileDigest> sha256_file(const std::filesystem::path& path);

}  // namespace ludorin

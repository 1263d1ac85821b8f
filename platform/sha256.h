#pragma once
// SHA-256 through the system's own implementation (OpenSSL on POSIX, which
// uses the CPU's SHA instructions; BCrypt on Windows), fed in pieces so
// large files stream through a small buffer.

#include <array>
#include <cstddef>
#include <string_view>

namespace ludorin::platform {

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

 private:
  struct Context;
  Context* ctx_;
};

}  // namespace ludorin::platform

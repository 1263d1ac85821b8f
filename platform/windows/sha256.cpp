#include "platform/sha256.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <cstdlib>

namespace ludorin::platform {

namespace {

// A digest that silently came out wrong would pass for a failed transfer,
// and without the system's hash provider nothing can be verified at all.
void require(NTSTATUS status) {
  if (!BCRYPT_SUCCESS(status)) std::abort();
}

// Opened once and kept for the life of the process, as BCrypt recommends:
// opening the provider costs far more than a hash.
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    require(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    return handle;
  }();
  return provider;
}

}  // namespace

struct Sha256::Context {
  BCRYPT_HASH_HANDLE hash = nullptr;
};

Sha256::Sha256() : ctx_(new Context) {
  require(BCryptCreateHash(sha256_provider(), &ctx_->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256::~Sha256() {
  BCryptDestroyHash(ctx_->hash);
  delete ctx_;
}

void Sha256::update(const void* data, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));  // BCrypt only reads it
  // BCryptHashData takes a 32-bit length.
  constexpr std::size_t kMaxPiece = 1u << 30;
  while (size > 0) {
    const std::size_t piece = std::min(size, kMaxPiece);
    require(BCryptHashData(ctx_->hash, bytes, static_cast<ULONG>(piece), 0));
    bytes += piece;
    size -= piece;
  }
}

std::array<unsigned char, 32> Sha256::finish() {
  std::array<unsigned char, 32> digest{};
  require(BCryptFinishHash(ctx_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  return digest;
}

}  // namespace ludorin::platform

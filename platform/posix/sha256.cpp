/*
 * Computes a SHA-256 digest piece by piece with OpenSSL's EVP interface: the constructor starts
 * it, update feeds it and finish ends it, after which only destruction is left.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

namespace ludorin::platform {

struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
};

Sha256::Sha256() : ctx_(new Context) { EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr); }

Sha256::~Sha256() {
  EVP_MD_CTX_free(ctx_->md);
  delete ctx_;
}

void Sha256::update(const void* data, std::size_t size) { EVP_DigestUpdate(ctx_->md, data, size); }

std::array<unsigned char, 32> Sha256::finish() {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx_->md, digest.data(), &length);
  return digest;
}

}  // namespace ludorin::platform

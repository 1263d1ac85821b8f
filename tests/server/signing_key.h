/*
 * Derives a key pair from a single byte, then hands out the public key and detached signatures as
 * hex text.
 */
#pragma once
// A deterministic Ed25519 key pair for tests that need signed manifests.

#include <sodium.h>

#include <string>
#include <string_view>

#include "server/ed25519.h"
#include "core/hex.h"

namespace ludorin::test {

class SigningKey {
 public:
  explicit SigningKey(unsigned char seed_byte) {
    // libsodium has to be initialised before the key call below.
    ensure_sodium();
    unsigned char seed[crypto_sign_SEEDBYTES];
    // Equal bytes give equal key pairs, so separate instances can stand for the same signer.
    for (auto& b : seed) b = seed_byte;
    crypto_sign_seed_keypair(public_key_, secret_key_, seed);
  }
  std::string public_hex() const { return encode_hex(public_key_, sizeof public_key_); }
  std::string sign_hex(std::string_view message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key_);
    return encode_hex(sig, sizeof sig);
  }

 private:
  unsigned char public_key_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key_[crypto_sign_SECRETKEYBYTES];
};

}  // namespace ludorin::test

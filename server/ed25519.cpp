#include "server/ed25519.h"

#include <sodium.h>

#include <cstdlib>
#include <mutex>

namespace ludorin {

void ensure_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without a working random source libsodium refuses to start; nothing
    // about signatures can be trusted then.
    if (sodium_init() < 0) std::abort();
  });
}

bool ed25519_verify(const std::vector<unsigned char>& public_key, const std::vector<unsigned char>& signature,
                    std::string_view message) {
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
  ensure_sodium();
  return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), public_key.data()) == 0;
}

}  // namespace ludorin

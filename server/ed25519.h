#pragma once
#include <string_view>
#include <vector>

namespace ludorin {

// Strict Ed25519 verification (libsodium): canonical S, no small-order R or
// key, no cofactor. A key that is not 32 bytes or a signature that is not
// 64 bytes never verifies.
bool ed25519_verify(const std::vector<unsigned char>& public_key, const std::vector<unsigned char>& signature,
                    std::string_view message);

// Makes sure libsodium is initialised (thread-safe, any number of calls).
void ensure_sodium();

}  // namespace ludorin

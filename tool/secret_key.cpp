/*
 * Turns a 32-byte seed into a key file and back, and derives the Ed25519 key pair from that seed
 * whenever a public key or a signature is asked for. The file holds the seed alone, so what
 * read_secret_file returns is enough for both public_key_hex and sign_hex. A key pair lives no
 * longer than the call that needs it: KeyPair expands the seed when built and wipes the secret
 * half when destroyed.
 */
#include "tool/secret_key.h"

#include <sodium.h>

#include "core/read_file.h"
#include "platform/durable_file.h"
#include "platform/new_file.h"
#include "platform/utf8_path.h"
#include "server/ed25519.h"
#include "core/hex.h"
#include "core/text.h"

namespace ludorin::tool {

namespace {

struct KeyPair {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  explicit KeyPair(const Seed& seed) {
    ensure_sodium();
    crypto_sign_seed_keypair(public_key, secret_key, seed.data());
  }
  ~KeyPair() { sodium_memzero(secret_key, sizeof secret_key); }
};

}  // namespace

Status create_secret_file(const std::filesystem::path& path, const Seed& seed) {
  const std::string outer = "Schlüsseldatei " + platform::utf8_text(path) + " konnte nicht angelegt werden";
  auto file = platform::NewFile::create(path, 0600);
  if (!file) return fail(outer, file.error());
  std::string text = encode_hex(seed.data(), seed.size()) + "\n";
  auto written = file->write(text);
  // Wiped before the result is looked at, so the digits are cleared after a failed write too.
  sodium_memzero(text.data(), text.size());
  if (written) written = file->sync_and_close();
  if (!written) {
    // A half-written key is worse than none.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return fail(outer, written.error());
  }
  // Syncing the file does not cover its name in the folder, which needs a sync of its own.
  platform::sync_folder(path.parent_path());
  return {};
}

Result<Seed> read_secret_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return fail("Schlüsseldatei " + platform::utf8_text(path) + " nicht lesbar", text.error());
  auto bytes = decode_hex(trim_unicode_space(*text));
  sodium_memzero(text->data(), text->size());
  // 62 digits decode to 31 bytes and are refused here, so the copy below fills the seed exactly.
  if (!bytes || bytes->size() != 32)
    return fail("Schlüsseldatei " + platform::utf8_text(path) + " ist ungültig (erwartet: 64 Hexadezimalziffern)");
  Seed seed{};
  std::copy(bytes->begin(), bytes->end(), seed.begin());
  sodium_memzero(bytes->data(), bytes->size());
  return seed;
}

std::string public_key_hex(const Seed& seed) {
  const KeyPair keys(seed);
  return encode_hex(keys.public_key, sizeof keys.public_key);
}

std::string sign_hex(const Seed& seed, std::string_view message) {
  const KeyPair keys(seed);
  unsigned char signature[crypto_sign_BYTES];
  // The length output is not needed: a detached Ed25519 signature always has crypto_sign_BYTES
  // bytes.
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       keys.secret_key);
  return encode_hex(signature, sizeof signature);
}

}  // namespace ludorin::tool

#include "tool/secret_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>

#include "core/read_file.h"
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
  const std::string outer = "Schlüsseldatei " + path.string() + " konnte nicht angelegt werden";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail(outer, Error(os_error_text(errno)));
  std::string text = encode_hex(seed.data(), seed.size()) + "\n";
  std::size_t written = 0;
  int error = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  sodium_memzero(text.data(), text.size());
  if (error != 0) {
    // A half-written key is worse than none.
    ::unlink(path.c_str());
    return fail(outer, Error(os_error_text(error)));
  }
  return {};
}

Result<Seed> read_secret_file(const std::filesystem::path& path) {
  auto text = read_file(path);
  if (!text) return fail("Schlüsseldatei " + path.string() + " nicht lesbar", text.error());
  auto bytes = decode_hex(trim_unicode_space(*text));
  sodium_memzero(text->data(), text->size());
  if (!bytes || bytes->size() != 32)
    return fail("Schlüsseldatei " + path.string() + " ist ungültig (erwartet: 64 Hexadezimalziffern)");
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
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       keys.secret_key);
  return encode_hex(signature, sizeof signature);
}

}  // namespace ludorin::tool

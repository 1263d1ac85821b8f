/*
 * Hashes text in memory or a file read in blocks, both ending in the same hex step. The file size
 * is summed from the bytes hashed, so digest and size describe the same data.
 */
#include "server/sha256.h"

#include <cerrno>
#include <fstream>
#include <vector>

#include "core/hex.h"

namespace ludorin {

std::string finish_hex(Sha256& hash) {
  const auto digest = hash.finish();
  return encode_hex(digest.data(), digest.size());
}

std::string sha256_hex(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return finish_hex(hash);
}

Result<FileDigest> sha256_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(os_error_text(errno != 0 ? errno : ENOENT));
  Sha256 hash;
  FileDigest result;
  std::vector<char> buffer(256 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // A short last read sets the fail state, yet its gcount() bytes still belong in the hash.
    const auto n = static_cast<std::size_t>(in.gcount());
    hash.update(buffer.data(), n);
    result.size += n;
  }
  // Plain end of file sets failbit too, so only badbit tells a read error apart.
  if (in.bad()) return fail(os_error_text(errno != 0 ? errno : EIO));
  result.sha256 = finish_hex(hash);
  return result;
}

}  // namespace ludorin

#pragma once
// SHA-256 digests as the release files name them: 64 lower-case hexadecimal
// digits, of text in memory or of a whole file.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/sha256.h"

namespace ludorin {

using platform::Sha256;

// The digest as 64 lower-case hexadecimal digits; `hash` must not be used
// afterwards.
std::string finish_hex(Sha256& hash);

std::string sha256_hex(std::string_view bytes);

// Digest and size of a whole file, read in blocks; the error carries the
// system's description.
struct FileDigest {
  std::string sha256;
  std::uint64_t size = 0;
};
Result<FileDigest> sha256_file(const std::filesystem::path& path);

}  // namespace ludorin

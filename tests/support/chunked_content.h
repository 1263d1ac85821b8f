#pragma once
// Release files cut into chunks the way publish cuts them, with small chunk
// sizes so that a test file of some dozen KiB has several chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "server/content_chunks.h"
#include "server/release.h"
#include "server/sha256.h"

namespace ludorin::test {

// Chunks of 2 to 16 KiB, about 4 KiB.
inline ChunkParams small_chunks() { return ChunkParams{std::string(kGearMethod), 2048, 4096, 16384}; }

// `size` bytes without repeats (a repeating pattern would give repeating
// chunks), the same for the same seed.
inline std::string random_bytes(std::size_t size, std::uint64_t seed) {
  std::string out(size, '\0');
  std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
  for (char& c : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    c = static_cast<char>(state >> 56);
  }
  return out;
}

// The content of each chunk of `bytes` as `params` cut it, in order.
inline std::vector<std::string> cut_pieces(const std::string& bytes, const ChunkParams& params) {
  std::vector<std::string> pieces(1);
  GearChunker chunker(params);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto step = chunker.next(bytes.data() + at, bytes.size() - at);
    pieces.back().append(bytes, at, step.length);
    at += step.length;
    if (step.cut) pieces.emplace_back();
  }
  if (pieces.back().empty()) pieces.pop_back();
  return pieces;
}

// A file entry with its chunk list.
inline FileEntry chunked_entry(const std::string& path, const std::string& bytes, const ChunkParams& params) {
  FileEntry entry{path, bytes.size(), sha256_hex(bytes), {}};
  for (const std::string& piece : cut_pieces(bytes, params)) entry.chunks.push_back({sha256_hex(piece), piece.size()});
  return entry;
}

}  // namespace ludorin::test

#pragma once
// Content-defined chunks of large release files: cut points found by a
// rolling gear hash, so an insertion early in a file moves the chunk borders
// with the bytes instead of changing every chunk after it. An update then
// fetches only the chunks it does not already have.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ludorin {

// How a release's files were cut, as the release names it; a reader cuts an
// installed file the same way to find chunks it already has.
struct ChunkParams {
  std::string method;
  std::uint64_t min_size = 0;
  std::uint64_t avg_size = 0;  // a power of two: the cut condition tests log2(avg_size) bits
  std::uint64_t max_size = 0;
  bool operator==(const ChunkParams&) const = default;
};

// The method this program cuts with: a gear table of splitmix64 values from
// seed 0, cut where the top log2(avg_size) bits of the hash are zero, never
// before min_size bytes, always at max_size bytes.
inline constexpr std::string_view kGearMethod = "gear-v1";

// What publish writes: about 1 MiB per chunk, for files of at least 4 MiB.
ChunkParams default_chunk_params();
inline constexpr std::uint64_t kChunkedFileMinSize = std::uint64_t{4} << 20;

// Most chunks one file may list; a file that would need more is published
// without a chunk list.
inline constexpr std::size_t kMaxChunksPerFile = 65536;

// Finds the cut points of one stream, fed in pieces of any size.
class GearChunker {
 public:
  // `params` must be of kGearMethod with 1 <= min_size <= avg_size <= max_size.
  explicit GearChunker(const ChunkParams& params);

  // How many of `size` bytes the current chunk takes: all of them, or up to
  // and including its last byte when `cut` is set; the next call then starts
  // a new chunk. The last chunk of a stream ends with the stream.
  struct Step {
    std::size_t length = 0;
    bool cut = false;
  };
  Step next(const char* data, std::size_t size);

 private:
  std::uint64_t min_size_;
  std::uint64_t max_size_;
  std::uint64_t mask_;
  std::uint64_t hash_ = 0;
  std::uint64_t length_ = 0;  // of the current chunk so far
};

}  // namespace ludorin

#include "server/content_chunks.h"

#include <algorithm>
#include <array>
#include <bit>

namespace ludorin {

namespace {

// The table is part of the method: every publisher and reader must derive
// the same one, so it is computed from a fixed seed, not drawn.
constexpr std::array<std::uint64_t, 256> make_gear_table() {
  std::array<std::uint64_t, 256> table{};
  std::uint64_t state = 0;
  for (auto& value : table) {
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    value = z ^ (z >> 31);
  }
  return table;
}

constexpr std::array<std::uint64_t, 256> kGear = make_gear_table();

}  // namespace

ChunkParams default_chunk_params() {
  return {std::string(kGearMethod), std::uint64_t{256} << 10, std::uint64_t{1} << 20, std::uint64_t{4} << 20};
}

GearChunker::GearChunker(const ChunkParams& params) : min_size_(params.min_size), max_size_(params.max_size) {
  // The top bits: each step shifts the hash left, so a low bit depends on
  // the last few bytes only, a top bit on the last 64.
  const int bits = std::countr_zero(std::bit_floor(params.avg_size));
  mask_ = bits == 0 ? 0 : ~std::uint64_t{0} << (64 - bits);
}

GearChunker::Step GearChunker::next(const char* data, std::size_t size) {
  std::size_t i = 0;
  // Bytes before the minimum size never end a chunk; the hash starts after them.
  if (length_ < min_size_) {
    const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(min_size_ - length_, size));
    i = skip;
    length_ += skip;
    if (length_ < min_size_) return {size, false};
  }
  const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(max_size_ - length_, size - i));
  const std::size_t end = i + room;
  std::uint64_t hash = hash_;
  for (; i < end; ++i) {
    hash = (hash << 1) + kGear[static_cast<unsigned char>(data[i])];
    if ((hash & mask_) == 0) {
      ++i;
      length_ = hash_ = 0;
      return {i, true};
    }
  }
  length_ += room;
  hash_ = hash;
  if (length_ >= max_size_) {
    length_ = hash_ = 0;
    return {end, true};
  }
  return {end, false};
}

}  // namespace ludorin

#include "server/content_chunks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ludorin {
namespace {

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Chunk lengths of `data` fed in pieces of `piece` bytes.
std::vector<std::size_t> cut(const std::string& data, const ChunkParams& params, std::size_t piece) {
  GearChunker chunker(params);
  std::vector<std::size_t> lengths;
  std::size_t current = 0;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t n = std::min(piece, data.size() - at);
    for (std::size_t used = 0; used < n;) {
      const auto step = chunker.next(data.data() + at + used, n - used);
      used += step.length;
      current += step.length;
      if (step.cut) lengths.push_back(std::exchange(current, 0));
    }
    at += n;
  }
  if (current > 0) lengths.push_back(current);
  return lengths;
}

const ChunkParams kSmall{std::string(kGearMethod), 1024, 4096, 16384};

TEST(GearChunker, CutsTheSameWhateverThePiecesAndWithinBounds) {
  const std::string data = random_bytes(1 << 20, 1);
  const auto whole = cut(data, kSmall, data.size());
  EXPECT_EQ(cut(data, kSmall, 1), whole);
  EXPECT_EQ(cut(data, kSmall, 1000), whole);
  ASSERT_GT(whole.size(), 100u);
  for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
    EXPECT_GE(whole[i], kSmall.min_size);
    EXPECT_LE(whole[i], kSmall.max_size);
  }
  // A stream that never meets the cut condition is cut at the maximum.
  for (std::size_t length : cut(std::string(100000, '\0'), kSmall, 4096)) EXPECT_LE(length, kSmall.max_size);
}

// What chunks are for: bytes inserted at the start change the first chunks
// only, the borders after them move with the content.
TEST(GearChunker, AnInsertionChangesOnlyTheChunksAroundIt) {
  const std::string data = random_bytes(12 << 20, 2);
  const ChunkParams params = default_chunk_params();
  const auto before = cut(data, params, 1 << 20);
  const auto after = cut(random_bytes(1000, 3) + data, params, 777777);
  // About 1 MiB each (a spread around it), within 256 KiB and 4 MiB.
  EXPECT_GE(before.size(), 4u);
  EXPECT_LE(before.size(), 24u);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.front(), before.front() + 1000);
  EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin() + 1));
}

}  // namespace
}  // namespace ludorin
